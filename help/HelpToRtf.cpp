// help_to_rtf: turns a help document written in the small markup below into
// the RTF the program's document viewer shows, and checks the structure the
// viewer's table of contents relies on (every entry's first appearance below
// the table is its own heading; internal links name a heading above them).
//
//   = Title               the document's title line
//   @contents             "TABLE OF CONTENTS" and one line per # heading
//   # 1. Heading          a section heading (an entry of the table)
//   ## 1.1 Heading        a subsection heading (not in the table)
//   - item                a bulleted paragraph
//   1) item               a numbered paragraph ("1." in the document)
//   ␣␣␣␣text              a line of monospaced text, kept as written
//   blank line            ends a paragraph; other lines join with a space
// Inline: **bold**, `monospaced`, [shown](https://target), [[2. Heading]].
//
// Usage: help_to_rtf SOURCE.txt OUTPUT.rtf

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Heading
{
    std::string text;
    int level;
};

[[noreturn]] void Fail(const std::string& message)
{
    std::cerr << "help_to_rtf: " << message << "\n";
    std::exit(1);
}

// Plain text to RTF: escapes, and \uN? for everything outside ASCII.
std::string Escape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '\\' || c == '{' || c == '}')
                out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        int length = (c >= 0xF0) ? 4 : (c >= 0xE0) ? 3 : 2;
        unsigned code = c & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        auto unit = [&out](unsigned u) {
            out += "\\u" + std::to_string(static_cast<int>(u > 32767 ? u - 65536 : u)) + "?";
        };
        if (code > 0xFFFF) {
            code -= 0x10000;
            unit(0xD800 + (code >> 10));
            unit(0xDC00 + (code & 0x3FF));
        } else {
            unit(code);
        }
    }
    return out;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

class Writer
{
public:
    std::string rtf;
    std::string plain; // the shown text, for the structure checks
    std::vector<std::pair<std::string, size_t>> internalLinks;

    void text(const std::string& shown)
    {
        rtf += Escape(shown);
        plain += shown;
    }

    // Inline markup of one paragraph.
    void inlineText(const std::string& line)
    {
        size_t i = 0;
        bool bold = false;
        while (i < line.size()) {
            if (line.compare(i, 2, "**") == 0) {
                bold = !bold;
                rtf += bold ? "{\\b " : "}";
                i += 2;
            } else if (line[i] == '`') {
                const size_t end = line.find('`', i + 1);
                if (end == std::string::npos)
                    Fail("unclosed ` in: " + line);
                rtf += "{\\f2\\fs19 ";
                text(line.substr(i + 1, end - i - 1));
                rtf += "}";
                i = end + 1;
            } else if (line.compare(i, 2, "[[") == 0) {
                const size_t end = line.find("]]", i);
                if (end == std::string::npos)
                    Fail("unclosed [[ in: " + line);
                const std::string target = line.substr(i + 2, end - i - 2);
                internalLinks.emplace_back(target, plain.size());
                rtf += "{\\field{\\*\\fldinst{HYPERLINK \\\\l \"" + Escape(target) +
                       "\"}}{\\fldrslt{\\ul\\cf2 ";
                text(target);
                rtf += "}}}";
                i = end + 2;
            } else if (line[i] == '[') {
                const size_t close = line.find("](", i);
                const size_t end = close == std::string::npos ? close : line.find(')', close);
                if (end == std::string::npos)
                    Fail("unclosed link in: " + line);
                const std::string shown = line.substr(i + 1, close - i - 1);
                const std::string url = line.substr(close + 2, end - close - 2);
                rtf += "{\\field{\\*\\fldinst{HYPERLINK \"" + Escape(url) +
                       "\"}}{\\fldrslt{\\ul\\cf2 ";
                text(shown);
                rtf += "}}}";
                i = end + 1;
            } else {
                const size_t next = line.find_first_of("*`[", i + 1);
                const size_t stop = next == std::string::npos ? line.size() : next;
                text(line.substr(i, stop - i));
                i = stop;
            }
        }
        if (bold)
            rtf += "}";
    }

    // prefix: RTF put after the paragraph's formatting, before its text (the
    // list text of a bullet or number).
    void paragraph(const std::string& format, const std::string& content,
                   const std::string& prefix = {})
    {
        rtf += "\\pard\\plain" + format + " " + prefix;
        inlineText(content);
        rtf += "\\par\n";
        plain += "\n";
    }
};

const char* BODY = "\\sa120\\f0\\fs20";

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        Fail("usage: help_to_rtf SOURCE OUTPUT");
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        Fail(std::string("cannot read ") + argv[1]);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    std::vector<Heading> headings;
    for (const std::string& line : lines) {
        if (line.rfind("# ", 0) == 0)
            headings.push_back({line.substr(2), 1});
    }

    Writer out;
    out.rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
              "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil\\fcharset2 Symbol;}"
              "{\\f2\\fmodern\\fcharset0 Courier New;}}\n"
              "{\\colortbl;\\red31\\green56\\blue100;\\red0\\green82\\blue163;}\n"
              "{\\info{\\title Ombrel help}}\n";
    size_t contentsEnd = 0;
    std::string paragraph;
    auto flush = [&] {
        if (!paragraph.empty())
            out.paragraph(BODY, paragraph);
        paragraph.clear();
    };
    for (const std::string& line : lines) {
        if (line.empty()) {
            flush();
        } else if (line.rfind("= ", 0) == 0) {
            flush();
            out.paragraph("\\qc\\sb120\\sa240\\f0\\fs36\\b\\cf1", line.substr(2));
        } else if (line == "@contents") {
            flush();
            out.paragraph("\\sb240\\sa60\\f0\\fs24\\b\\cf1", "TABLE OF CONTENTS");
            for (const Heading& heading : headings)
                out.paragraph("\\li360\\f0\\fs20", heading.text);
            out.paragraph(BODY, ""); // the blank line that ends the table
            contentsEnd = out.plain.size();
        } else if (line.rfind("# ", 0) == 0) {
            flush();
            out.paragraph("\\sb360\\sa120\\keepn\\f0\\fs28\\b\\cf1", line.substr(2));
        } else if (line.rfind("## ", 0) == 0) {
            flush();
            out.paragraph("\\sb240\\sa60\\keepn\\f0\\fs22\\b\\cf1", line.substr(3));
        } else if (line.rfind("- ", 0) == 0) {
            flush();
            out.plain += "\xE2\x80\xA2\t";
            out.paragraph(
                "\\fi-360\\li720\\sa60\\tx720\\f0\\fs20", line.substr(2),
                "{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}");
        } else if (line.size() > 2 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                   line.find(") ") != std::string::npos && line.find(") ") < 3) {
            flush();
            const size_t mark = line.find(") ");
            const std::string number = line.substr(0, mark) + ".";
            out.plain += number + "\t";
            out.paragraph("\\fi-360\\li720\\sa60\\tx720\\f0\\fs20", line.substr(mark + 2),
                          "{\\pntext\\f0 " + number + "\\tab}");
        } else if (line.rfind("    ", 0) == 0) {
            flush();
            out.rtf += "\\pard\\plain\\li360\\f2\\fs19 ";
            out.text(line.substr(4));
            out.rtf += "\\par\n";
            out.plain += "\n";
        } else {
            if (!paragraph.empty())
                paragraph += ' ';
            paragraph += line;
        }
    }
    flush();
    out.rtf += "}\n";

    // The viewer finds an entry's section by the entry's first appearance
    // below the table, in any letter case: that must be the heading.
    const std::string plain = Lower(out.plain);
    if (contentsEnd == 0)
        Fail("no @contents line");
    for (const Heading& heading : headings) {
        const std::string wanted = Lower(heading.text) + "\n";
        const size_t first = plain.find(Lower(heading.text), contentsEnd);
        if (first == std::string::npos || plain.compare(first, wanted.size(), wanted) != 0 ||
            (first > 0 && plain[first - 1] != '\n'))
            Fail("the entry \"" + heading.text + "\" appears below the table before its heading");
    }
    for (const auto& [target, at] : out.internalLinks) {
        const size_t first = plain.find(Lower(target), contentsEnd);
        if (first == std::string::npos || first >= at)
            Fail("the internal link \"" + target + "\" does not name a heading above it");
    }
    std::ofstream file(argv[2], std::ios::binary);
    file << out.rtf;
    if (!file)
        Fail(std::string("cannot write ") + argv[2]);
    return 0;
}
