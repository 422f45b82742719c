/*
 * Checks the trimming of blanks and the recognition of dotted IPv4 addresses, by single examples
 * and a table of accepted and refused texts.
 */
#include "Text.h"

#include <gtest/gtest.h>

using namespace ombrel;

TEST(Text, TrimSpacesRemovesBlanksAndControlsOnly)
{
    EXPECT_EQ(TrimSpaces(u"  \t10.0.0.1\r\n "), QStringLiteral("10.0.0.1"));
    // The literal is split because a and b are hex digits and would otherwise extend the \x01
    // escape.
    EXPECT_EQ(TrimSpaces(u"\x01" "a b\x1f"), QStringLiteral("a b"));
    // A no-break space is above U+0020 and stays.
    EXPECT_EQ(TrimSpaces(u"\u00a0x\u00a0"), QStringLiteral("\u00a0x\u00a0"));
    EXPECT_EQ(TrimSpaces(u"   "), QString());
}

// A part has one to three digits and is at most 255; leading zeros and outer blanks are allowed.
// U+0661 is a digit in Unicode but not an ASCII one, so it is refused.
TEST(Text, IPTestAcceptsDottedQuadsOnly)
{
    struct Case
    {
        const char16_t* text;
        bool accepted;
    } cases[] = {
        {u"10.0.0.1", true},      {u"  10.0.0.1  ", true}, {u"010.000.000.001", true},
        {u"255.255.255.255", true}, {u"0.0.0.0", true},    {u"192.168.001.076", true},
        {u"256.1.1.1", false},    {u"1234.1.1.1", false},  {u"1.2.3", false},
        {u"1.2.3.4.", false},     {u"1..2.3", false},      {u"1.2.3.a", false},
        {u"-1.2.3.4", false},     {u"", false},            {u"1.2.3.4 5", false},
        {u"+1.2.3.4", false},     {u"1.2.3.0004", false},  {u"\u0661.2.3.4", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IPTest(c.text), c.accepted) << QString::fromUtf16(c.text).toStdString();
}
