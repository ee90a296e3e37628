/*
 * Checks a text buffer whose capacity is kept apart from its length: it grows by whole chunks, and
 * shrinks when asked to or when the text is emptied. Insert and Remove count positions from 0,
 * while Find counts from 1 and answers 0 for no match. Bad arguments raise a VbError, which
 * errorDe turns into a number the tests can compare. Each test builds its own objects, so order
 * does not matter.
 */
#include "extras/cStringBuilder.h"
#include "base/VbError.h"

#include <gtest/gtest.h>

using extras::cStringBuilder;

namespace {
// Returns 0 when nothing is thrown, so a missing error fails the comparison; exceptions of other
// types pass through to the test runner.
long errorDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const base::VbError& e) {
        return e.Number();
    }
    return 0;
}
} // namespace

TEST(StringBuilder, GrowsByWholeChunks) {
    cStringBuilder sb;
    EXPECT_EQ(sb.Length(), 0);
    EXPECT_EQ(sb.Capacity(), 0);
    EXPECT_EQ(sb.ChunkSize(), 8192);
    EXPECT_EQ(sb.toString(), QString());
    // Appending nothing must not allocate the first chunk.
    sb.Append(QString());
    EXPECT_EQ(sb.Capacity(), 0);
    sb.Append(QStringLiteral("abc"));
    EXPECT_EQ(sb.Length(), 3);
    EXPECT_EQ(sb.Capacity(), 8192);

    cStringBuilder grande;
    grande.Append(QString(20000, QLatin1Char('x')));
    // Two chunks hold 16384 characters, too few for 20000, so three are taken: 3 * 8192 = 24576.
    EXPECT_EQ(grande.Capacity(), 24576);
    grande.Insert(0, QString(9000, QLatin1Char('y'))); // needs 29000: one more chunk than the spare room
    EXPECT_EQ(grande.Capacity(), 32768);
    EXPECT_EQ(grande.toString().left(1), QStringLiteral("y"));
    EXPECT_EQ(grande.toString().right(1), QStringLiteral("x"));

    cStringBuilder nl;
    nl.AppendNL(QStringLiteral("x"));
    EXPECT_EQ(nl.toString(), QStringLiteral("x\r\n"));
}

TEST(StringBuilder, TheStringAndHeapMinimize) {
    cStringBuilder sb;
    sb.Append(QString(20000, QLatin1Char('x')));
    sb.setTheString(QStringLiteral("abc"));
    EXPECT_EQ(sb.Capacity(), 24576); // never reduced by writing a shorter text
    EXPECT_EQ(sb.toString(), QStringLiteral("abc"));
    // Gives back whole chunks while the text still fits: 24576 - 2 * 8192 = 8192, and a second
    // call finds nothing more to release.
    sb.HeapMinimize();
    EXPECT_EQ(sb.Capacity(), 8192);
    sb.HeapMinimize();
    EXPECT_EQ(sb.Capacity(), 8192);
    sb.setChunkSize(10);
    sb.HeapMinimize();
    // Shrinking subtracts chunks from the current capacity instead of rounding the length up: 8192
    // - 818 * 10 = 12, and one more chunk would leave 2, too few for "abc".
    EXPECT_EQ(sb.Capacity(), 12);
    EXPECT_EQ(sb.toString(), QStringLiteral("abc"));
    // Empty text releases the whole buffer but keeps the chosen chunk size.
    sb.setTheString(QString());
    EXPECT_EQ(sb.Capacity(), 0);
    EXPECT_EQ(sb.ChunkSize(), 10);
}

TEST(StringBuilder, InsertRemoveFindAndBounds) {
    cStringBuilder sb;
    sb.Append(QStringLiteral("bc"));
    sb.Insert(0, QStringLiteral("a"));
    // A position equal to the length is the last valid one and appends; one further raises error
    // 9.
    sb.Insert(sb.Length(), QStringLiteral("d"));
    EXPECT_EQ(sb.toString(), QStringLiteral("abcd"));
    EXPECT_EQ(errorDe([&] { sb.Insert(sb.Length() + 1, QStringLiteral("z")); }), 9);
    EXPECT_EQ(errorDe([&] { sb.Insert(-1, QStringLiteral("z")); }), 9);
    EXPECT_EQ(sb.toString(), QStringLiteral("abcd"));

    sb.Remove(1, 2);
    EXPECT_EQ(sb.toString(), QStringLiteral("ad"));
    // The text is now "ad", so start 1 plus count 2 gives 3, past its length of 2; the range is
    // refused, not cut short.
    EXPECT_EQ(errorDe([&] { sb.Remove(1, 2); }), 9);
    EXPECT_EQ(errorDe([&] { sb.Remove(0, -1); }), 9);
    sb.Remove(1, 1);
    EXPECT_EQ(sb.toString(), QStringLiteral("a"));

    cStringBuilder f;
    f.Append(QStringLiteral("abc"));
    EXPECT_EQ(f.Find(QStringLiteral("c")), 3);
    f.Remove(2, 1);
    EXPECT_EQ(f.Find(QStringLiteral("c")), 0); // the old character in the spare room is not text
    f.setTheString(QStringLiteral("abcb"));
    EXPECT_EQ(f.Find(QStringLiteral("b"), 3), 4);
    // A start of 0 searches from the beginning, and one past the end finds nothing; neither raises
    // an error.
    EXPECT_EQ(f.Find(QStringLiteral("b"), 0), 2);
    EXPECT_EQ(f.Find(QStringLiteral("b"), 9), 0);
    EXPECT_EQ(f.Find(QStringLiteral("B")), 0);
    EXPECT_EQ(f.Find(QStringLiteral("B"), 1, cStringBuilder::Comparacion::Texto), 2);
}

TEST(StringBuilder, CountLimitsRaiseOverflow) {
    cStringBuilder sb;
    EXPECT_EQ(errorDe([&] { sb.setChunkSize(cStringBuilder::kMaxCaracteres + 1); }), 6);
    EXPECT_EQ(errorDe([&] { sb.setChunkSize(0); }), 5); // growth by nothing could never end
    // Both refused values leave the default chunk size in place.
    EXPECT_EQ(sb.ChunkSize(), 8192);
}
