/*
 * Runs the text functions over tables of short byte strings: counting and measuring, cutting to a
 * width, detecting an encoding, decoding, encoding, and summing up a text's facts. Most groups
 * have the same shape: a row type, a stream operator that names the row in a failure, a
 * parameterised suite holding the rule, and the table. The string constants and Times build the
 * longer rows, and one row type serves both decoding and encoding, read in opposite directions.
 * Bytes that form no valid UTF-8 run through nearly all the groups, since each counts as a
 * character of its own.
 */
#include "toolkit/text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// "É" (C3 89), "剣" (E5 89 A3, two columns), "’" (E2 80 99).
const std::string kE = "\xC3\x89";
const std::string kSword = "\xE5\x89\xA3";
const std::string kApostrophe = "\xE2\x80\x99";
// U+200E and U+200B: a left-to-right mark and a zero-width space.
const std::string kLeftToRight = "\xE2\x80\x8E";
const std::string kZeroWidthSpace = "\xE2\x80\x8B";
const std::string kAcute = "\xCC\x81";       // combining, class 230
// Of the two marks this one has the lower class, so canonical ordering puts it before kAcute
// whichever stood first in the text.
const std::string kGraveBelow = "\xCC\x96";  // combining, class 220
// U+034F has class 0, so no mark is reordered across it. That is what lets it divide a long run of
// marks in the decoding table.
const std::string kGraphemeJoiner = "\xCD\x8F";

// The two numbers are kept apart because neither follows from the other: a wide character is 1
// character in 2 columns, a direction mark 1 character in none. "Gold", a mark, " coins" and a
// zero-width space are 4 + 1 + 6 + 1 = 12 characters, but 10 columns.
struct MeasureCase {
  const char* what;
  std::string text;
  std::size_t characters;
  int width;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type. Without it a failure would show the raw bytes of the object instead of the row's name.
std::ostream& operator<<(std::ostream& out, const MeasureCase& c) {
  return out << c.what;
}

class MeasureTest : public testing::TestWithParam<MeasureCase> {};

TEST_P(MeasureTest, CountsCharactersAndColumns) {
  EXPECT_EQ(CharacterCount(GetParam().text), GetParam().characters);
  EXPECT_EQ(TextWidth(GetParam().text), GetParam().width);
}

// Literals such as "\xA9" "e" are split because a hex escape takes every hex digit that follows
// it, and "e" is one. In the last row E5 announces three bytes but only two are there, so both
// count alone: 1 + 2 = 3 characters and 3 columns.
INSTANTIATE_TEST_SUITE_P(
    Table, MeasureTest,
    testing::Values(
        MeasureCase{"empty", "", 0, 0}, MeasureCase{"ASCII", "Gold {5}", 8, 8},
        MeasureCase{"accented letters",
                    kE + "p\xC3\xA9"
                         "e",
                    4, 4},
        MeasureCase{"typographic apostrophe", "Dragon" + kApostrophe + "s", 8,
                    8},
        MeasureCase{"wide character", kSword, 1, 2},
        MeasureCase{"wide and narrow", "a" + kSword + kSword + "b", 4, 6},
        MeasureCase{"emoji", "\xF0\x9F\x98\x80", 1, 2},
        // No composed form: the mark is a character of one column.
        MeasureCase{"combining mark left alone", "q\xCC\x83", 2, 2},
        MeasureCase{"marks inside a text",
                    "Gold" + kLeftToRight + " coins" + kZeroWidthSpace, 12, 10},
        MeasureCase{"control codes", "\x01\x1F\x7F", 3, 3},
        MeasureCase{"stray bytes", "\x82\xFF", 2, 2},
        MeasureCase{"a lead byte cut short", "a\xE5\x89", 3, 3}));

struct FitCase {
  std::string text;
  int columns;
  std::string fitted;  // FitToWidth
};

// PrintToString quotes the text and escapes its unprintable bytes, so stray bytes and trailing
// blanks can be told apart in a failure.
std::ostream& operator<<(std::ostream& out, const FitCase& c) {
  return out << testing::PrintToString(c.text) << " in " << c.columns
             << " columns";
}

class FitTest : public testing::TestWithParam<FitCase> {};

// The second check holds for each row whatever its text: the result fills the field exactly. In
// the row with "a" and a wide character in 2 columns, the wide one would end at column 3, so it is
// dropped and a blank takes the second column.
TEST_P(FitTest, CutsAtAWholeCharacterAndPads) {
  const std::string fitted = FitToWidth(GetParam().text, GetParam().columns);
  EXPECT_EQ(fitted, GetParam().fitted);
  EXPECT_EQ(TextWidth(fitted), GetParam().columns);
}

// Gives an empty string when n is zero or less. The tables use it for runs whose exact length
// matters, such as 30 marks against 31.
std::string Times(int n, const std::string& text) {
  std::string all;
  for (int i = 0; i < n; ++i) all += text;
  return all;
}

// Blanks go on the right, an empty text becomes all blanks, and a field of 0 columns gives an
// empty string. Stray bytes take one column each, so three of them in 2 columns lose the last.
INSTANTIATE_TEST_SUITE_P(
    Table, FitTest,
    testing::Values(
        FitCase{"abc", 5, "abc  "}, FitCase{"abcdef", 3, "abc"},
        FitCase{"", 2, "  "}, FitCase{"abc", 0, ""},
        // 40 "É" fit a 65-column field whole; 40 "剣" are cut after 32, and
        // the column that half a character would take is a blank.
        FitCase{Times(40, kE), 65, Times(40, kE) + std::string(25, ' ')},
        FitCase{Times(40, kSword), 65, Times(32, kSword) + " "},
        FitCase{Times(40, kSword), 64, Times(32, kSword)},
        FitCase{"a" + kSword, 2, "a "}, FitCase{"\x82\x82\x82", 2, "\x82\x82"},
        // A direction mark takes no column: the marked text gets the same
        // blanks as its plain twin, and a mark at the cut stays with it.
        FitCase{kLeftToRight + "Gem", 5, kLeftToRight + "Gem  "},
        FitCase{"Gem" + kZeroWidthSpace + "s", 3, "Gem" + kZeroWidthSpace}));

struct WidthCase {
  char32_t code;
  int width;
};

// The cast makes the stream print a number: C++20 deletes the operator that would take a char32_t
// on a narrow stream.
std::ostream& operator<<(std::ostream& out, const WidthCase& c) {
  return out << "U+" << std::hex << std::uppercase
             << static_cast<unsigned>(c.code);
}

class FormatWidthTest : public testing::TestWithParam<WidthCase> {};

// The width is asked for twice, of the bare code and of its UTF-8 form between two letters of one
// column each, so the measure of a text must agree with that of a character. A zero-width joiner
// gives 0 and then 2, the fullwidth exclamation mark 2 and then 4.
TEST_P(FormatWidthTest, InvisibleFormatCharactersTakeNoColumn) {
  EXPECT_EQ(CharacterWidth(GetParam().code), GetParam().width);
  EXPECT_EQ(TextWidth("a" + Utf8Of(GetParam().code) + "b"),
            GetParam().width + 2);
}

// The two runs of format characters and the byte-order mark, and their
// visible neighbours.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatWidthTest,
    testing::Values(WidthCase{0x200A, 1},    // hair space
                    WidthCase{0x200B, 0},    // zero-width space
                    WidthCase{0x200C, 0},    // zero-width non-joiner
                    WidthCase{0x200D, 0},    // zero-width joiner
                    WidthCase{0x200E, 0},    // left-to-right mark
                    WidthCase{0x200F, 0},    // right-to-left mark
                    WidthCase{0x2010, 1},    // hyphen
                    WidthCase{0x205F, 1},    // medium mathematical space
                    WidthCase{0x2060, 0},    // word joiner
                    WidthCase{0x2062, 0},    // invisible times
                    WidthCase{0x2064, 0},    // invisible plus
                    WidthCase{0x2070, 1},    // superscript zero
                    WidthCase{0xFEFF, 0},    // zero-width no-break space
                    WidthCase{0xFF01, 2}));  // fullwidth exclamation mark

// The arguments count characters and the results are byte offsets. The text is 2 + 3 + 1 bytes, so
// its characters end at 2, 5 and 6; asking for 9 characters stops at the end, 6.
TEST(CutTest, CharactersSizeNeverSplitsACharacter) {
  const std::string text = kE + kSword + "x";
  EXPECT_EQ(CharactersSize(text, 0), 0u);
  EXPECT_EQ(CharactersSize(text, 1), 2u);
  EXPECT_EQ(CharactersSize(text, 2), 5u);
  EXPECT_EQ(CharactersSize(text, 9), 6u);
  // Here the limit is in columns. The first letter takes one and the wide character two more, so 2
  // columns hold just the first 2 bytes, while 3 columns hold 2 + 3 = 5.
  EXPECT_EQ(FitWidth(text, 2), 2u);
  EXPECT_EQ(FitWidth(text, 3), 5u);
}

// The expected encoding is for the text as a whole: a single byte can decide it, as the row with
// one stray byte shows.
struct DetectCase {
  const char* what;
  std::string bytes;
  Encoding encoding;
};

std::ostream& operator<<(std::ostream& out, const DetectCase& c) {
  return out << c.what;
}

class DetectTest : public testing::TestWithParam<DetectCase> {};

TEST_P(DetectTest, ChoosesTheEncoding) {
  EXPECT_EQ(DetectEncoding(GetParam().bytes), GetParam().encoding);
}

// UTF-8 is the answer when there is something beyond ASCII and all of it is well formed. ASCII and
// empty texts read the same either way and count as code page 437. The byte-order mark is itself a
// valid three-byte sequence, so a text that is otherwise ASCII becomes UTF-8 through it.
INSTANTIATE_TEST_SUITE_P(
    Table, DetectTest,
    testing::Values(
        DetectCase{"pure ASCII", "Treasure\r\nGold {5}\r\n", Encoding::kCp437},
        DetectCase{"empty", "", Encoding::kCp437},
        DetectCase{"valid UTF-8",
                   "\xC3\x89p\xC3\xA9"
                   "e {1}",
                   Encoding::kUtf8},
        DetectCase{"code page 437 letters", "K\x94nige {1}", Encoding::kCp437},
        DetectCase{"UTF-8 with one stray byte", kSword + " \x94",
                   Encoding::kCp437},
        DetectCase{"overlong form", "\xC0\xAF", Encoding::kCp437},
        DetectCase{"surrogate", "\xED\xA0\x80", Encoding::kCp437},
        DetectCase{"cut short at the end", "ok \xE5\x89", Encoding::kCp437},
        DetectCase{"byte-order mark", "\xEF\xBB\xBFTitle", Encoding::kUtf8}));

// The mark is the three bytes EF BB BF. Anywhere but at the start they are part of the text and
// must survive.
TEST(ByteOrderMarkTest, OnlyALeadingMarkIsDropped) {
  EXPECT_EQ(WithoutByteOrderMark("\xEF\xBB\xBFTitle"), "Title");
  EXPECT_EQ(WithoutByteOrderMark("Title"), "Title");
  EXPECT_EQ(WithoutByteOrderMark("a\xEF\xBB\xBF"), "a\xEF\xBB\xBF");
}

// Every byte of code page 437 decodes to one character and encodes back to
// itself, so a code page 437 table gives its bytes exactly.
TEST(Cp437Test, EveryByteComesBackAsItself) {
  std::string all;
  // Starts at 1, so the zero byte is left out and 255 bytes remain. The cast keeps the bit pattern
  // of codes above 127 even where char is signed.
  for (int code = 1; code < 256; ++code) all += static_cast<char>(code);
  const std::string text = DecodeText(all, Encoding::kCp437);
  EXPECT_EQ(CharacterCount(text), 255u);
  // Equal to the count because each of these characters takes one column, the control codes
  // included.
  EXPECT_EQ(TextWidth(text), 255);
  // Needs the mapping to be one to one: if two bytes shared a character, one of them would come
  // back changed.
  EXPECT_EQ(EncodeText(text, Encoding::kCp437), all);
  // Composition changes none of its characters.
  EXPECT_EQ(DecodeText(text, Encoding::kUtf8), text);
}

struct PictureCase {
  int code;
  char32_t unicode;
};

TEST(Cp437Test, UpperHalf) {
  // Codes below 128 stand for themselves, 127 included, and the upper half goes through the code
  // page: 130 is U+00E9. The last code, 255, is the no-break space and not an ordinary blank.
  const PictureCase letters[] = {
      {'A', U'A'},      {127, 127},       {128, U'\u00C7'}, {130, U'\u00E9'},
      {148, U'\u00F6'}, {155, U'\u00A2'}, {179, U'\u2502'}, {201, U'\u2554'},
      {224, U'\u03B1'}, {225, U'\u00DF'}, {254, U'\u25A0'}, {255, U'\u00A0'}};
  // Both sides are cast to unsigned so that a failure prints them as plain numbers, and the code
  // is streamed as an int for the same reason.
  for (const PictureCase& c : letters)
    EXPECT_EQ(static_cast<unsigned>(
                  Cp437ToUnicode(static_cast<std::uint8_t>(c.code))),
              static_cast<unsigned>(c.unicode))
        << "code " << c.code;
  EXPECT_EQ(UnicodeToCp437(U'\u2665'), -1);  // a picture is no byte of the text
  // The result is an int so that -1 can mean "no such byte" beside 0 to 255. EncodeText writes a
  // question mark for this same character in the encoding table.
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);
}

// Holds both sides of a conversion: bytes as in a file, text as the program keeps it. DecodeTest
// goes from bytes to text and EncodeTest from text to bytes, so a row written for one need not
// hold for the other: decoding turns a stray 94 into C3 B6, which encodes as C3 B6.
struct CodeCase {
  const char* what;
  std::string bytes;
  Encoding encoding;
  std::string text;
};

std::ostream& operator<<(std::ostream& out, const CodeCase& c) {
  return out << c.what;
}

class DecodeTest : public testing::TestWithParam<CodeCase> {};

TEST_P(DecodeTest, GivesProgramText) {
  EXPECT_EQ(DecodeText(GetParam().bytes, GetParam().encoding), GetParam().text);
}

// Decoding UTF-8 also composes it: E and a combining acute, 45 CC 81, become C3 89, and the jamo
// U+1100 and U+1161 become the syllable U+AC00. In the alternating row 16 pairs make 32 marks. The
// first 30 are sorted into 15 below and 15 above, a joiner follows, and the last pair is sorted by
// itself. Sorting before the split would give 16 and 16 instead.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeTest,
    testing::Values(
        CodeCase{"code page 437 letters",
                 "K\x94nige \x90p\x82"
                 "e",
                 Encoding::kCp437,
                 "K\xC3\xB6nige \xC3\x89p\xC3\xA9"
                 "e"},
        CodeCase{"code page 437 keeps control codes", "a\tb\x01",
                 Encoding::kCp437, "a\tb\x01"},
        CodeCase{"UTF-8 as it is", "Dragon" + kApostrophe + "s " + kSword,
                 Encoding::kUtf8, "Dragon" + kApostrophe + "s " + kSword},
        CodeCase{"UTF-8 composed",
                 "E\xCC\x81p\x65\xCC\x81"
                 "e",
                 Encoding::kUtf8,
                 kE + "p\xC3\xA9"
                      "e"},
        CodeCase{"a mark with no composed form stays", "q\xCC\x83",
                 Encoding::kUtf8, "q\xCC\x83"},
        CodeCase{"a stray byte in UTF-8 is code page 437", "\xC3\xA9\x94",
                 Encoding::kUtf8, "\xC3\xA9\xC3\xB6"},
        // Texts that are composed already are left as they are; each of
        // these holds one character that composition changes, after letters
        // that it does not.
        CodeCase{"a mark after letters seen before",
                 "\xC3\xA9t\xC3\xA9 \xCE\xAF\xCE\xAF e\xCC\x81",
                 Encoding::kUtf8,
                 "\xC3\xA9t\xC3\xA9 \xCE\xAF\xCE\xAF \xC3\xA9"},
        CodeCase{"a singleton: the ohm sign is omega", "5 \xE2\x84\xA6",
                 Encoding::kUtf8, "5 \xCE\xA9"},
        CodeCase{"Greek with tonos written as a mark",
                 "\xCE\xB1\xCC\x81\xCE\xBB", Encoding::kUtf8,
                 "\xCE\xAC\xCE\xBB"},
        CodeCase{"Hangul jamo make their syllable", "\xE1\x84\x80\xE1\x85\xA1",
                 Encoding::kUtf8, "\xEA\xB0\x80"},
        CodeCase{"a syllable and a final jamo", "\xEA\xB0\x80\xE1\x86\xA8",
                 Encoding::kUtf8, "\xEA\xB0\x81"},
        CodeCase{"a Tamil vowel sign joins its letter",
                 "\xE0\xAE\x92\xE0\xAF\x97", Encoding::kUtf8, "\xE0\xAE\x94"},
        CodeCase{"CJK and Cyrillic stay", "\xE7\x8E\x8B\xD0\x9C\xD0\xB5",
                 Encoding::kUtf8, "\xE7\x8E\x8B\xD0\x9C\xD0\xB5"},
        // A run of marks is broken after each 30 by a grapheme joiner, and
        // its marks are put in order on each side of it alone.
        CodeCase{"30 marks stay one run", "q" + Times(30, kAcute),
                 Encoding::kUtf8, "q" + Times(30, kAcute)},
        CodeCase{"a joiner after 30 marks", "q" + Times(31, kAcute),
                 Encoding::kUtf8,
                 "q" + Times(30, kAcute) + kGraphemeJoiner + kAcute},
        CodeCase{"alternating marks ordered within each 30",
                 "q" + Times(16, kGraveBelow + kAcute), Encoding::kUtf8,
                 "q" + Times(15, kGraveBelow) + Times(15, kAcute) +
                     kGraphemeJoiner + kGraveBelow + kAcute},
        CodeCase{"a letter ends a run",
                 "q" + Times(30, kAcute) + "q" + Times(30, kAcute),
                 Encoding::kUtf8,
                 "q" + Times(30, kAcute) + "q" + Times(30, kAcute)}));

struct MarkRunCase {
  const char* name;
  std::string text;
  bool long_run;
  // A friend defined inside the struct is found through argument-dependent lookup, which is how
  // GoogleTest's printer calls it.
  friend std::ostream& operator<<(std::ostream& out, const MarkRunCase& c) {
    return out << c.name;
  }
};

class MarkRunTest : public testing::TestWithParam<MarkRunCase> {};

// The limit is the one at which DecodeText puts in a joiner: 30 marks pass and 31 are a long run.
// The letter C3 80 decomposes to A and a grave, so it adds one mark: with 29 more the run is 30,
// with 30 more it is 31. A stray byte can begin a run, and a letter starts the count again.
TEST_P(MarkRunTest, FindsRunsOfMoreThanThirty) {
  EXPECT_EQ(HasLongMarkRun(GetParam().text), GetParam().long_run);
}

// A precomposed letter brings the marks of its decomposition to the run.
INSTANTIATE_TEST_SUITE_P(
    Table, MarkRunTest,
    testing::Values(MarkRunCase{"ASCII", "plain text", false},
                    MarkRunCase{"30 marks", "q" + Times(30, kAcute), false},
                    MarkRunCase{"31 marks", "q" + Times(31, kAcute), true},
                    MarkRunCase{"31 marks after a stray byte",
                                "\x94" + Times(31, kAcute), true},
                    MarkRunCase{"a letter with a grave and 29 marks",
                                "\xC3\x80" + Times(29, kGraveBelow), false},
                    MarkRunCase{"a letter with a grave and 30 marks",
                                "\xC3\x80" + Times(30, kGraveBelow), true},
                    MarkRunCase{"runs of 30 between letters",
                                Times(3, "a" + Times(30, kAcute)), false}));

// Each byte that starts no character is one U+FFFD, a cut sequence and the
// halves of a surrogate included, and the rest is composed as UTF-8 is.
struct ReplacingCase {
  const char* what;
  std::string bytes;
  std::string text;
};

std::ostream& operator<<(std::ostream& out, const ReplacingCase& c) {
  return out << c.what;
}

class ReplacingTest : public testing::TestWithParam<ReplacingCase> {};

// Differs from DecodeText, which turns a stray byte into its code page 437 letter. Each
// replacement is three bytes long, so the result can be longer than the input.
TEST_P(ReplacingTest, GivesEachStrayByteAsTheReplacementCharacter) {
  EXPECT_EQ(DecodeUtf8Replacing(GetParam().bytes), GetParam().text);
}

// U+FFFD in UTF-8. It is a well-formed character itself, so one already present in the input
// passes through unchanged.
const std::string kFffd = "\xEF\xBF\xBD";

// A broken sequence gives one replacement per byte, not one for the whole: ED A0 80 gives three.
// Decoding resumes at the very next byte, so after the cut E2 82 the letter C3 89 is still read
// whole.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplacingTest,
    testing::Values(ReplacingCase{"valid UTF-8 as DecodeText gives it",
                                  "Caf\x65\xCC\x81", "Caf\xC3\xA9"},
                    ReplacingCase{"a Latin-1 letter", "caf\xE9 noir",
                                  "caf" + kFffd + " noir"},
                    ReplacingCase{"a cut sequence, then a letter",
                                  "\xE2\x82" + kE, kFffd + kFffd + kE},
                    ReplacingCase{"an encoded surrogate", "a\xED\xA0\x80",
                                  "a" + kFffd + kFffd + kFffd},
                    ReplacingCase{"an overlong slash", "\xC0\xAF/",
                                  kFffd + kFffd + "/"},
                    ReplacingCase{"composition goes on around a flaw",
                                  "e\xCC\x81\xFF", "\xC3\xA9" + kFffd},
                    ReplacingCase{"a replacement character of the file stays",
                                  kFffd + "\x80", kFffd + kFffd}));

// Uses the decoding rows' type in the other direction: text is the input and bytes the expected
// output.
class EncodeTest : public testing::TestWithParam<CodeCase> {};

TEST_P(EncodeTest, GivesFileBytes) {
  EXPECT_EQ(EncodeText(GetParam().text, GetParam().encoding), GetParam().bytes);
}

// One question mark stands for a whole character: the wide character, apostrophe, blank and euro
// sign are 10 bytes of text and give 4. A stray 94 is written back as 94 in code page 437, but in
// UTF-8 as C3 B6, the letter that the byte has in that code page, so the output is valid UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Table, EncodeTest,
    testing::Values(
        CodeCase{"code page 437 letters", "K\x94nige", Encoding::kCp437,
                 "K\xC3\xB6nige"},
        CodeCase{"what code page 437 lacks", "?? ?", Encoding::kCp437,
                 kSword + kApostrophe + " \xE2\x82\xAC"},
        CodeCase{"a stray byte keeps its byte", "a\x94", Encoding::kCp437,
                 "a\x94"},
        CodeCase{"UTF-8 as it is", kSword + kE, Encoding::kUtf8, kSword + kE},
        CodeCase{"a stray byte becomes its character", "a\xC3\xB6",
                 Encoding::kUtf8, "a\x94"}));

// Positions are byte offsets, and adding the size of a character gives the offset of the next: the
// stray byte at 0 has size 1, so the letter C3 89 starts at 1. The stray byte's code is that of
// its code page 437 letter, 94 being U+00F6.
TEST(CharacterTest, StrayBytesAreCharactersOfTheirOwn) {
  const std::string text = "\x94" + kE;
  EXPECT_TRUE(IsStrayByte(text, 0));
  EXPECT_FALSE(IsStrayByte(text, 1));
  EXPECT_EQ(static_cast<unsigned>(CharacterAt(text, 0).code), 0xF6u);
  EXPECT_EQ(CharacterAt(text, 0).size, 1u);
  EXPECT_EQ(static_cast<unsigned>(CharacterAt(text, 1).code), 0xC9u);
  EXPECT_EQ(CharacterAt(text, 1).size, 2u);
  EXPECT_EQ(Utf8Of(U'\u5263'), kSword);
}

// Only well-formed UTF-8 is a character of more than one byte: the first
// and last sequences of each length are, the overlong forms, surrogates,
// values beyond U+10FFFF and cut sequences are stray bytes.
struct SequenceCase {
  std::string bytes;
  char32_t code;  // of the first character
  // Bytes taken by the first character, which is 1 for a stray byte even when more bytes follow it
  // in the row.
  std::size_t size;
};

std::ostream& operator<<(std::ostream& out, const SequenceCase& c) {
  // Going through unsigned char keeps a byte such as E0 from being sign-extended and printed as
  // FFFFFFE0 where char is signed.
  for (const unsigned char byte : c.bytes)
    out << std::hex << static_cast<unsigned>(byte) << ' ';
  return out;
}

class SequenceTest : public testing::TestWithParam<SequenceCase> {};

TEST_P(SequenceTest, DecodesOnlyWellFormedSequences) {
  const Character ch = CharacterAt(GetParam().bytes, 0);
  EXPECT_EQ(static_cast<unsigned>(ch.code),
            static_cast<unsigned>(GetParam().code));
  EXPECT_EQ(ch.size, GetParam().size);
  // Size 1 can stand for "stray" because no row begins with an ASCII byte. An ASCII row would have
  // size 1 without being stray and would need a field of its own.
  EXPECT_EQ(IsStrayByte(GetParam().bytes, 0), GetParam().size == 1);
}

// The rows sit on both sides of each limit. After E0 the second byte must be at least A0, after ED
// at most 9F, after F0 at least 90 and after F4 at most 8F; C0, C1 and F5 begin nothing. So ED 9F
// BF is U+D7FF in 3 bytes, while ED A0 80 falls back to ED alone, U+03C6. C3 41 fails because 41
// is no continuation byte.
INSTANTIATE_TEST_SUITE_P(
    Table, SequenceTest,
    testing::Values(
        SequenceCase{"\xC2\x80", 0x80, 2}, SequenceCase{"\xDF\xBF", 0x7FF, 2},
        SequenceCase{"\xE0\xA0\x80", 0x800, 3},
        SequenceCase{"\xED\x9F\xBF", 0xD7FF, 3},
        SequenceCase{"\xEE\x80\x80", 0xE000, 3},
        SequenceCase{"\xEF\xBF\xBF", 0xFFFF, 3},
        SequenceCase{"\xF0\x90\x80\x80", 0x10000, 4},
        SequenceCase{"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        // Stray: the code page 437 letter of the first byte.
        SequenceCase{"\xC0\x80", 0x2514, 1},
        SequenceCase{"\xC1\xBF", 0x2534, 1},
        SequenceCase{"\xE0\x9F\xBF", 0x03B1, 1},
        SequenceCase{"\xED\xA0\x80", 0x03C6, 1},
        SequenceCase{"\xF0\x8F\xBF\xBF", 0x2261, 1},
        SequenceCase{"\xF4\x90\x80\x80", 0x2320, 1},
        SequenceCase{"\xF5\x80\x80\x80", 0x2321, 1},
        SequenceCase{"\xC3", 0x251C, 1}, SequenceCase{"\xE2\x82", 0x0393, 1},
        SequenceCase{"\xF0\x9F\x98", 0x2261, 1},
        SequenceCase{"\xC3\x41", 0x251C, 1}, SequenceCase{"\x80", 0x00C7, 1}));

// The facts of one walk agree with the rules that each walk on its own:
// the width, ASCII, a stray byte; whether composition may change the text
// is told by the case, and a text said to decode as it stands does.
struct FactsCase {
  const char* what;
  std::string text;
  // Defaults to false, so a row names it just where composition may change the text.
  bool compose = false;
};

std::ostream& operator<<(std::ostream& out, const FactsCase& c) {
  return out << c.what;
}

class FactsTest : public testing::TestWithParam<FactsCase> {};

TEST_P(FactsTest, AgreeWithTheRulesTheySumUp) {
  const std::string& text = GetParam().text;
  const TextFacts facts = FactsOf(text);
  EXPECT_EQ(facts.width, TextWidth(text));
  EXPECT_EQ(facts.ascii, IsAscii(text));
  // DetectEncoding answers code page 437 for plain ASCII too, so ASCII has to be ruled out before
  // that answer can mean a stray byte.
  EXPECT_EQ(facts.stray,
            !facts.ascii && DetectEncoding(text) == Encoding::kCp437);
  EXPECT_EQ(facts.compose, GetParam().compose);
  for (const Encoding encoding : {Encoding::kUtf8, Encoding::kCp437}) {
    // Checked in one direction: a yes promises that decoding returns the text unchanged. A no
    // promises nothing, so a cautious no passes here.
    if (DecodesAsItStands(facts, encoding)) {
      EXPECT_EQ(DecodeText(text, encoding), text);
    }
  }
  // The overload that is handed the facts may use them to save work, but must give the same text
  // as the one without. The facts have to be those of this very text.
  EXPECT_EQ(DecodeText(text, Encoding::kUtf8, facts),
            DecodeText(text, Encoding::kUtf8));
}

// The compose flag means "may change", not "will change": the t with a combining tilde and the
// Cyrillic letter with a titlo have no composed form, yet both expect true. U+02FF and U+02C0
// expect false, as they lie just below U+0300, where the combining marks begin. The rows with a
// blank after letters vary what comes next, such as a mark, a stray byte, a cut sequence or the
// end, so that a walk passing over blanks cannot miss it.
INSTANTIATE_TEST_SUITE_P(
    Texts, FactsTest,
    testing::Values(
        FactsCase{"empty", ""},
        FactsCase{"ASCII longer than a word", "Copper coins of the realm"},
        FactsCase{"Latin, Greek and Cyrillic letters",
                  kE + "p\xC3\xA9 \xCE\x9E\xCE\xAF\xCF\x86\xCE\xBF\xCF\x82 "
                       "\xD0\x9C\xD0\xB5\xD1\x87"},
        FactsCase{"short ASCII words between CJK and Greek",
                  "a" + kSword + "bc " + kSword + kSword +
                      " de\xCE\xBE fghijklmnopq" + kSword + "r"},
        FactsCase{"Greek words and the blanks between them",
                  "\xCE\x9E\xCE\xAF \xCF\x84\xCE\xB7 \xCE\xBE x"},
        FactsCase{"a blank after letters, then a stray byte", "\xCE\xBE \x94"},
        FactsCase{"a blank after letters at the end", "\xCE\xBE "},
        FactsCase{"a blank after letters, then a combining mark",
                  "\xCE\xBE \xCC\x81", true},
        FactsCase{
            "CJK words and the blanks between them",
            kSword + kSword + " " + kSword + " " + kZeroWidthSpace + " a"},
        FactsCase{"a blank after CJK, then a sequence cut off",
                  kSword + " \xE5\x89"},
        FactsCase{"a blank after CJK, then a surrogate",
                  kSword + " \xED\xA0\x80" + kSword},
        FactsCase{"a blank after CJK, then four bytes",
                  kSword + " \xF0\x9F\x8E\xB2"},
        FactsCase{"wide and zero-width characters",
                  kSword + "a" + kZeroWidthSpace + kLeftToRight + kSword},
        FactsCase{"four bytes: a wide emoji", "x\xF0\x9F\x8E\xB2y"},
        FactsCase{"a combining mark to compose", "E\xCC\x81p\xC3\xA9", true},
        FactsCase{"a two-byte mark after letters", "\xC3\xA9t\xCC\x83", true},
        FactsCase{"a Cyrillic titlo after a letter", "\xD0\x9C\xD2\x83", true},
        FactsCase{"the Greek ano teleia, a singleton", "x\xCE\x87", true},
        FactsCase{"the last two-byte letters before the marks",
                  "\xCB\xBF\xCB\x80"},
        FactsCase{"a three-byte mark: the kana voicing",
                  "\xE3\x81\x8B\xE3\x82\x99", true},
        FactsCase{"a singleton that composes to another: OHM SIGN",
                  "\xE2\x84\xA6", true},
        FactsCase{"a stray byte after valid letters", kE + "x\x94" + kSword},
        FactsCase{"an overlong three-byte form", "a\xE0\x9F\xBF" + kSword},
        FactsCase{"a surrogate in three bytes", kE + "\xED\xA0\x80z"},
        FactsCase{"a three-byte sequence cut off", kSword + "\xE5\x89"},
        FactsCase{"a sequence cut off at the end", "abc\xC3\xA5\xC2"},
        FactsCase{"a Hangul jamo that joins its syllable",
                  "\xE1\x84\x80\xE1\x85\xA1", true}));

}  // namespace
