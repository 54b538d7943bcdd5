/*
 * Tests the text helpers. split_text keeps every empty piece and splits only on the unit it is
 * given. less_ignoring_case folds ASCII case only and stays a strict order. find_in_list returns
 * the first exact match or not_found.
 */
#include "fsutil/text_split.h"

#include <gtest/gtest.h>

namespace {

using fsutil::wide_list;

TEST(SplitText, KeepsEveryPiece) {
  struct {
    std::u16string text;
    wide_list pieces;
  } cases[] = {
      {u"a\nb", {u"a", u"b"}},
      {u"a\n", {u"a", u""}},
      {u"", {u""}},
      {u"\n", {u"", u""}},
      {u"\n\nx", {u"", u"", u"x"}},
      {u"a\r\nb", {u"a\r", u"b"}},
      {u"no delimiter", {u"no delimiter"}},
  };
  // n delimiters always give n+1 pieces, so "" gives one empty piece and "\n" gives two. A "\r"
  // before the delimiter stays in its piece.
  for (const auto& c : cases) EXPECT_EQ(fsutil::split_text(c.text, u'\n'), c.pieces);
}

TEST(LessIgnoringCase, OrdersAsWordsDoIgnoringCase) {
  EXPECT_TRUE(fsutil::less_ignoring_case(u"Apple", u"apricot"));
  // Words equal after folding case are not less either way, which keeps the order strict.
  EXPECT_FALSE(fsutil::less_ignoring_case(u"APPLE", u"apple"));
  EXPECT_FALSE(fsutil::less_ignoring_case(u"apple", u"APPLE"));
  EXPECT_TRUE(fsutil::less_ignoring_case(u"app", u"Apple"));
  EXPECT_FALSE(fsutil::less_ignoring_case(u"Apple", u"app"));
  EXPECT_TRUE(fsutil::less_ignoring_case(u"", u"a"));
  EXPECT_FALSE(fsutil::less_ignoring_case(u"", u""));
  // Units beyond ASCII compare by value, so the order stays strict.
  EXPECT_TRUE(fsutil::less_ignoring_case(u"z", u"\u00E9"));
  EXPECT_FALSE(fsutil::less_ignoring_case(u"\u00E9", u"Z"));
}

TEST(FindInList, FirstExactMatchOrNotFound) {
  const wide_list list = {u"one", u"two", u"three", u"two"};
  EXPECT_EQ(fsutil::find_in_list(list, u"three"), 2u);
  EXPECT_EQ(fsutil::find_in_list(list, u"one"), 0u);
  EXPECT_EQ(fsutil::find_in_list(list, u"two"), 1u);
  // Matching is exact and case-sensitive, and an empty list finds nothing.
  EXPECT_EQ(fsutil::find_in_list(list, u"Three"), fsutil::not_found);
  EXPECT_EQ(fsutil::find_in_list(list, u"thre"), fsutil::not_found);
  EXPECT_EQ(fsutil::find_in_list({}, u"one"), fsutil::not_found);
}

}  // namespace
