#pragma once
// The cleaning step that strips a radio reply down to a signed number: every
// character that is not a decimal digit, "+" or "-" is removed, the rest
// keeps its order. The pattern is compiled once (PCRE2, JIT where the
// platform has it) and reused. Reading the cleaned text as a number is not
// done here: that is ParseInt32's rule (Numbers.h).
//
// Thread-confined: one object is used on one thread at a time. Copies share
// the compiled pattern (read-only) and have their own match scratch space.

#include <QString>
#include <QStringView>

#include <memory>

namespace ombrel {

class ReplyCleaner
{
public:
    // The pattern of characters that are removed.
    static constexpr char PATTERN[] = "[^0-9\\+\\-]";

    ReplyCleaner(); // compiles the pattern; throws std::runtime_error if it cannot
    ~ReplyCleaner();
    ReplyCleaner(const ReplyCleaner& other);
    ReplyCleaner& operator=(const ReplyCleaner& other);

    // The text with every match of the pattern replaced by nothing. The text
    // is matched as UTF-8 bytes, so a character outside ASCII (U+FFFD for a
    // byte the radio should not send) is removed like any other non-digit.
    QString clean(QStringView text) const;

    // True when the pattern runs as JIT-compiled machine code.
    bool jitCompiled() const;

private:
    struct Compiled;
    struct Scratch;
    std::shared_ptr<const Compiled> m_compiled;
    mutable std::unique_ptr<Scratch> m_scratch; // made on first use
};

} // namespace ombrel
