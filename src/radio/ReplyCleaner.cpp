/*
 * Strips characters from text by running one compiled PCRE2 pattern over its UTF-8 form. Copies
 * share the compiled pattern, which is not changed after construction, while the match data that a
 * substitution writes to belongs to a single object. A failure to compile or substitute is thrown
 * with PCRE2's own message.
 */
#include "ReplyCleaner.h"

// Must come before pcre2.h, which uses it to map the unsuffixed names to the 8-bit library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QByteArray>

#include <stdexcept>
#include <string>

namespace ombrel {

struct ReplyCleaner::Compiled
{
    pcre2_code* code = nullptr;
    bool jit = false;

    Compiled()
    {
        int errorCode = 0;
        PCRE2_SIZE errorOffset = 0;
        code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(PATTERN), PCRE2_ZERO_TERMINATED, 0,
                             &errorCode, &errorOffset, nullptr);
        // The destructor does not run when a constructor throws; code is null here, so nothing
        // leaks.
        if (!code) {
            PCRE2_UCHAR message[256];
            pcre2_get_error_message(errorCode, message, sizeof message);
            throw std::runtime_error("Cleaning pattern does not compile: " +
                                     std::string(reinterpret_cast<const char*>(message)));
        }
        // Without JIT support the interpreter gives the same result.
        jit = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    }
    ~Compiled() { pcre2_code_free(code); }
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;
};

struct ReplyCleaner::Scratch
{
    pcre2_match_data* matchData = nullptr;

    explicit Scratch(const pcre2_code* code)
        : matchData(pcre2_match_data_create_from_pattern(code, nullptr))
    {
        if (!matchData)
            throw std::bad_alloc();
    }
    ~Scratch() { pcre2_match_data_free(matchData); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

ReplyCleaner::ReplyCleaner() : m_compiled(std::make_shared<const Compiled>()) {}

ReplyCleaner::~ReplyCleaner() = default;

// The copy starts without scratch and makes its own on its first clean().
ReplyCleaner::ReplyCleaner(const ReplyCleaner& other) : m_compiled(other.m_compiled) {}

ReplyCleaner& ReplyCleaner::operator=(const ReplyCleaner& other)
{
    if (this != &other) {
        m_compiled = other.m_compiled;
        // The match data was created from the previous pattern; the next clean() makes it from the
        // new one.
        m_scratch.reset();
    }
    return *this;
}

bool ReplyCleaner::jitCompiled() const
{
    return m_compiled->jit;
}

QString ReplyCleaner::clean(QStringView text) const
{
    if (!m_scratch)
        m_scratch = std::make_unique<Scratch>(m_compiled->code);
    const QByteArray subject = text.toUtf8();
    // Removing characters never lengthens the text; one more byte for the
    // terminating zero that pcre2_substitute always writes.
    QByteArray result(subject.size() + 1, Qt::Uninitialized);
    // Holds the capacity going in and the length without the terminating zero coming out:
    // "SMH-073;" passes 9 and returns 4, for "-073".
    PCRE2_SIZE resultLength = static_cast<PCRE2_SIZE>(result.size());
    const int rc =
        pcre2_substitute(m_compiled->code, reinterpret_cast<PCRE2_SPTR>(subject.constData()),
                         static_cast<PCRE2_SIZE>(subject.size()), 0, PCRE2_SUBSTITUTE_GLOBAL,
                         m_scratch->matchData, nullptr, reinterpret_cast<PCRE2_SPTR>(""), 0,
                         reinterpret_cast<PCRE2_UCHAR*>(result.data()), &resultLength);
    // A result of zero or more counts the replacements, so 0 just means there was nothing to
    // remove.
    if (rc < 0) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(rc, message, sizeof message);
        throw std::runtime_error("Cleaning a reply failed: " +
                                 std::string(reinterpret_cast<const char*>(message)));
    }
    return QString::fromUtf8(result.constData(), static_cast<qsizetype>(resultLength));
}

} // namespace ombrel
