/*
 * Turns a ReadProblem, which holds a code, facts and a place, into a sentence for the user. The
 * code picks a row of Wordings, the count picks its singular or plural, the row's words are
 * translated, and only then are the facts put in. A problem at a line or block is last wrapped in
 * a phrase with its number. Translation comes before the facts because the translator knows the
 * words with their place marks, not the finished sentence.
 */
#include "formats/readproblem.h"

#include <QCoreApplication>

namespace {

// The words of a code: for one, and where a plural follows count, for any other number. The
// window translates them in its "MainWindow" context.
struct Words
{
    // The key that readProblemText searches for. Rows are found by this value and not by position,
    // so their order is free.
    ReadProblemCode code;
    // The English words, with %1, %2 and so on where the facts go. They are also the key to the
    // translation, so a change of wording here needs the same change in the translations, or the
    // English text shows.
    const char *one;
    // Null where the words do not change with a number; then the first wording serves for every
    // count.
    const char *other;
};

// QT_TRANSLATE_NOOP only marks the words for Qt's translation tools and leaves the plain literal
// in the table; the translation itself happens in wordsOf. The place marks must agree with the
// facts that the maker of the problem gives, in number and order: an unknown Intel HEX record type
// is given one fact, the type's two digits, and its row has just %1. A mark may stand twice, as %2
// does in the row for a word wider than given, and both get the same fact.
const Words Wordings[] = {
    { ReadProblemCode::NoSuchFile, QT_TRANSLATE_NOOP("MainWindow", "no such file"), nullptr },
    { ReadProblemCode::IsDirectory, QT_TRANSLATE_NOOP("MainWindow", "is a directory"), nullptr },
    { ReadProblemCode::NotRegularFile, QT_TRANSLATE_NOOP("MainWindow", "not a regular file"),
      nullptr },
    { ReadProblemCode::CannotRead, QT_TRANSLATE_NOOP("MainWindow", "cannot be read: %1"),
      nullptr },
    { ReadProblemCode::OutOfResources,
      QT_TRANSLATE_NOOP("MainWindow", "cannot be read: out of memory or threads"), nullptr },
    { ReadProblemCode::CannotReadAgain, QT_TRANSLATE_NOOP("MainWindow", "cannot be read again"),
      nullptr },
    { ReadProblemCode::StandardInputTaken,
      QT_TRANSLATE_NOOP("MainWindow", "standard input can be only one of the inputs"), nullptr },
    { ReadProblemCode::StandardInputTerminal,
      QT_TRANSLATE_NOOP("MainWindow",
                        "standard input is a terminal; pipe or redirect an image into it"),
      nullptr },
    { ReadProblemCode::StandardInputUncopied,
      QT_TRANSLATE_NOOP("MainWindow", "standard input cannot be read or copied: %1"), nullptr },
    { ReadProblemCode::NoAddresses,
      QT_TRANSLATE_NOOP("MainWindow", "a raw image has no addresses to decode"), nullptr },
    { ReadProblemCode::SpanTooWide,
      QT_TRANSLATE_NOOP("MainWindow", "the data spans more than %1 bytes, the most a merged "
                                      "image holds (info and diff read it)"),
      nullptr },
    { ReadProblemCode::NoColon,
      QT_TRANSLATE_NOOP("MainWindow", "no ':' at the start of the record"), nullptr },
    { ReadProblemCode::NoS, QT_TRANSLATE_NOOP("MainWindow", "no 'S' at the start of the record"),
      nullptr },
    { ReadProblemCode::NotHexPairs,
      QT_TRANSLATE_NOOP("MainWindow", "not a sequence of hexadecimal digit pairs"), nullptr },
    { ReadProblemCode::LengthMismatch,
      QT_TRANSLATE_NOOP("MainWindow", "the record's length does not match its byte count"),
      nullptr },
    { ReadProblemCode::WrongChecksum,
      QT_TRANSLATE_NOOP("MainWindow", "wrong checksum: expected %1, found %2"), nullptr },
    { ReadProblemCode::UnknownRecordType,
      QT_TRANSLATE_NOOP("MainWindow", "unknown record type %1"), nullptr },
    { ReadProblemCode::WrongDataLength,
      QT_TRANSLATE_NOOP("MainWindow", "wrong data length for record type %1"), nullptr },
    { ReadProblemCode::AddressFieldNotZero,
      QT_TRANSLATE_NOOP("MainWindow", "the address field of a type %1 record must be 0000"),
      nullptr },
    { ReadProblemCode::UnknownSRecordType,
      QT_TRANSLATE_NOOP("MainWindow", "unknown record type S%1"), nullptr },
    { ReadProblemCode::RunsPastAddressSpace,
      QT_TRANSLATE_NOOP("MainWindow", "bytes from address %1 run past 0xFFFFFFFF"), nullptr },
    { ReadProblemCode::LineTooLong, QT_TRANSLATE_NOOP("MainWindow", "a line longer than %1 MiB"),
      nullptr },
    { ReadProblemCode::RecordCount,
      QT_TRANSLATE_NOOP("MainWindow", "record count %1, but %2 data record"),
      QT_TRANSLATE_NOOP("MainWindow", "record count %1, but %2 data records") },
    { ReadProblemCode::WritesAgain,
      QT_TRANSLATE_NOOP("MainWindow", "writes address %1, which an earlier record wrote"),
      nullptr },
    { ReadProblemCode::WritesAgainDifferently,
      QT_TRANSLATE_NOOP("MainWindow",
                        "a record from here on writes address %1 again, with another byte"),
      nullptr },
    { ReadProblemCode::NoEndRecord,
      QT_TRANSLATE_NOOP("MainWindow", "no end record (is the file cut short?)"), nullptr },
    { ReadProblemCode::NoDataRecords, QT_TRANSLATE_NOOP("MainWindow", "holds no data records"),
      nullptr },
    { ReadProblemCode::AtWithoutAddress, QT_TRANSLATE_NOOP("MainWindow", "'@' without an address"),
      nullptr },
    { ReadProblemCode::NotHexAddress,
      QT_TRANSLATE_NOOP("MainWindow", "'@%1' is not a hexadecimal address"), nullptr },
    { ReadProblemCode::AddressTooWide,
      QT_TRANSLATE_NOOP("MainWindow", "the address '@%1' is wider than 32 bits"), nullptr },
    { ReadProblemCode::NotHexByte,
      QT_TRANSLATE_NOOP("MainWindow", "'%1' is not a hexadecimal byte"), nullptr },
    { ReadProblemCode::NotTwoDigitByte,
      QT_TRANSLATE_NOOP("MainWindow", "'%1' is not a byte of two hexadecimal digits"), nullptr },
    { ReadProblemCode::BytesAfterEnd,
      QT_TRANSLATE_NOOP("MainWindow", "a line of bytes after 'q' with no @ADDR line before it"),
      nullptr },
    { ReadProblemCode::BytesBeforeAddress,
      QT_TRANSLATE_NOOP("MainWindow", "a line of bytes before the first @ADDR line"), nullptr },
    { ReadProblemCode::NoTiTxtEnd,
      QT_TRANSLATE_NOOP("MainWindow", "no 'q' ends the file (is it cut short? A Verilog VMEM "
                                      "file is read as vmem:FILE)"),
      nullptr },
    { ReadProblemCode::UnclosedComment,
      QT_TRANSLATE_NOOP("MainWindow", "a /* comment that is never closed"), nullptr },
    { ReadProblemCode::NotHexWord,
      QT_TRANSLATE_NOOP("MainWindow", "'%1' is not a hexadecimal word"), nullptr },
    { ReadProblemCode::NotVmemAddress,
      QT_TRANSLATE_NOOP("MainWindow", "'%1' is not a hexadecimal address"), nullptr },
    { ReadProblemCode::UndefinedDigit,
      QT_TRANSLATE_NOOP("MainWindow", "'%1' has an x or z digit, which no flash holds"), nullptr },
    { ReadProblemCode::LoneSlash, QT_TRANSLATE_NOOP("MainWindow", "a '/' that starts no comment"),
      nullptr },
    { ReadProblemCode::WordTooWide,
      QT_TRANSLATE_NOOP("MainWindow", "the word '%1' is wider than 32 bits"), nullptr },
    { ReadProblemCode::WordWiderThanGiven,
      QT_TRANSLATE_NOOP("MainWindow", "the word '%1' is wider than the %2-bit words of --%3 %2"),
      nullptr },
    { ReadProblemCode::WordPastAddressSpace,
      QT_TRANSLATE_NOOP("MainWindow", "the word at @%1 lies past address 0xFFFFFFFF"), nullptr },
    { ReadProblemCode::LinesOverlap,
      QT_TRANSLATE_NOOP("MainWindow",
                        "writes into addresses %1 to %2, which an earlier line wrote"),
      nullptr },
    { ReadProblemCode::NoWords, QT_TRANSLATE_NOOP("MainWindow", "holds no words"), nullptr },
    { ReadProblemCode::BadMagic, QT_TRANSLATE_NOOP("MainWindow", "bad magic number"), nullptr },
    { ReadProblemCode::FileContainer,
      QT_TRANSLATE_NOOP("MainWindow",
                        "a file container block (flag 0x1000) holds a file, not flash"),
      nullptr },
    { ReadProblemCode::PayloadTooLarge,
      QT_TRANSLATE_NOOP("MainWindow", "a payload of %1 bytes, more than %2"), nullptr },
    { ReadProblemCode::TagTooShort,
      QT_TRANSLATE_NOOP("MainWindow", "an extension tag at byte %1 gives a size of %2, less "
                                      "than its own 4 bytes"),
      nullptr },
    { ReadProblemCode::TagPastDataArea,
      QT_TRANSLATE_NOOP("MainWindow", "an extension tag at byte %1 of %2 bytes runs past the "
                                      "data area's end at byte %3"),
      nullptr },
    { ReadProblemCode::BlockWritesAgain,
      QT_TRANSLATE_NOOP("MainWindow", "writes address %1, which block %2 wrote"), nullptr },
    { ReadProblemCode::BlockCutShort,
      QT_TRANSLATE_NOOP("MainWindow",
                        "cut short, the file's %1 bytes are not a multiple of %2"),
      nullptr },
    { ReadProblemCode::TooManyBlocks,
      QT_TRANSLATE_NOOP("MainWindow", "holds more blocks than a 32-bit block number counts"),
      nullptr },
    { ReadProblemCode::SeveralFamilies,
      QT_TRANSLATE_NOOP("MainWindow",
                        "holds blocks of several families (%1); --uf2-family picks one"),
      nullptr },
    { ReadProblemCode::NoBlocksOfFamily,
      QT_TRANSLATE_NOOP("MainWindow", "holds no blocks of family %1, only of %2"), nullptr },
    { ReadProblemCode::NoMainFlashBlocksSkipped,
      QT_TRANSLATE_NOOP("MainWindow", "holds no blocks for the main flash (passed over: %1 "
                                      "block flagged not for it or tagged 'ignore this block')"),
      QT_TRANSLATE_NOOP("MainWindow", "holds no blocks for the main flash (passed over: %1 "
                                      "blocks flagged not for it or tagged 'ignore this "
                                      "block')") },
    { ReadProblemCode::NoMainFlashBlocks,
      QT_TRANSLATE_NOOP("MainWindow", "holds no blocks for the main flash"), nullptr },
    { ReadProblemCode::NotElf, QT_TRANSLATE_NOOP("MainWindow", "not an ELF file"), nullptr },
    { ReadProblemCode::UnknownElfClass, QT_TRANSLATE_NOOP("MainWindow", "unknown ELF class %1"),
      nullptr },
    { ReadProblemCode::UnknownByteOrder,
      QT_TRANSLATE_NOOP("MainWindow", "unknown ELF byte order %1"), nullptr },
    { ReadProblemCode::ElfHeaderCutShort,
      QT_TRANSLATE_NOOP("MainWindow", "the ELF header is cut short"), nullptr },
    { ReadProblemCode::TooManyProgramHeaders,
      QT_TRANSLATE_NOOP("MainWindow", "more program headers than the reader takes"), nullptr },
    { ReadProblemCode::ProgramHeadersOutside,
      QT_TRANSLATE_NOOP("MainWindow", "the program headers lie outside the file"), nullptr },
    { ReadProblemCode::SectionHeadersOutside,
      QT_TRANSLATE_NOOP("MainWindow", "the section headers lie outside the file"), nullptr },
    { ReadProblemCode::SectionOutside,
      QT_TRANSLATE_NOOP("MainWindow", "section %1: its bytes lie outside the file"), nullptr },
    { ReadProblemCode::SegmentOutside,
      QT_TRANSLATE_NOOP("MainWindow", "segment %1 at %2: its bytes lie outside the file"),
      nullptr },
    { ReadProblemCode::SegmentFileBytes,
      QT_TRANSLATE_NOOP("MainWindow", "segment %1 at %2: more file bytes than memory bytes"),
      nullptr },
    { ReadProblemCode::SegmentPastAddressSpace,
      QT_TRANSLATE_NOOP("MainWindow", "segment %1 at %2: runs past address 0xFFFFFFFF"),
      nullptr },
    { ReadProblemCode::SegmentTooManyPieces,
      QT_TRANSLATE_NOOP("MainWindow", "segment %1 at %2: more than %3 pieces to load"), nullptr },
    { ReadProblemCode::SegmentsOverlap,
      QT_TRANSLATE_NOOP("MainWindow", "segment %1 at %2: overlaps another segment at %3"),
      nullptr },
    { ReadProblemCode::ElfSpanTooWide,
      QT_TRANSLATE_NOOP("MainWindow", "the data spans more than %1 bytes"), nullptr },
    { ReadProblemCode::NoLoadableBytes, QT_TRANSLATE_NOOP("MainWindow", "holds no loadable bytes"),
      nullptr },
};

// A whole phrase and not a prefix glued on, so that a translation can move the number behind the
// text or change the colon.
const char *const LineWords = QT_TRANSLATE_NOOP("MainWindow", "line %1: %2");
// For formats made of blocks instead of lines. Its marks have the same meaning as those of
// LineWords, %1 the number and %2 the text, because one call fills either.
const char *const BlockWords = QT_TRANSLATE_NOOP("MainWindow", "block %1: %2");

// An empty Translation means English, which lets a caller without translations pass none. The
// words are plain ASCII, so reading them as Latin-1 changes nothing.
QString wordsOf(const char *source, Translation translate)
{
    return translate ? translate(source) : QString::fromLatin1(source);
}

// Puts the facts in at once, so that a fact that itself holds "%1" is left as it is.
QString withFacts(const QString &words, const QStringList &facts)
{
    // The form of QString::arg that fills several marks in one pass takes its strings as separate
    // arguments, so each number of facts needs a call of its own.
    switch (facts.size()) {
    // Without facts the words must not go through arg, which warns when it finds no mark to fill.
    case 0:
        return words;
    case 1:
        return words.arg(facts[0]);
    case 2:
        // For instance "wrong checksum: expected %1, found %2" with the facts 0x3A and 0x3B reads
        // "wrong checksum: expected 0x3A, found 0x3B".
        return words.arg(facts[0], facts[1]);
    case 3:
        return words.arg(facts[0], facts[1], facts[2]);
    default:
        break;
    }
    // Reached with four facts or more; those after the fourth are dropped. A wording with a fifth
    // mark would need another case here.
    return words.arg(facts[0], facts[1], facts[2], facts.value(3));
}

} // namespace

// Gives the text for one problem, without a full stop or the file's name, which are left to the
// caller. It keeps no state, so the same problem can be put into words again in another language.
QString readProblemText(const ReadProblem &problem, Translation translate)
{
    QString text;
    // The search is linear, over a table of some dozens of rows, and runs only when a problem is
    // shown. It goes on after a match, so each code should have one row; with two, the later would
    // win. A code without a row leaves text empty, so a new ReadProblemCode needs its row in
    // Wordings.
    for (const Words &words : Wordings) {
        if (words.code != problem.code)
            continue;
        // Any count but 1 takes the plural, 0 included: "record count 5, but 0 data records". The
        // count only chooses the wording. The number that is shown comes from the facts, so
        // whoever makes the problem must set both, and they must agree.
        const char *source = words.other && problem.count != 1 ? words.other : words.one;
        text = withFacts(wordsOf(source, translate), problem.facts);
    }
    // A problem of the file as a whole, such as one that does not exist, has no number to name, so
    // problem.at is not read.
    if (problem.place == ReadPlace::File)
        return text;
    // Only Line and File are told apart by name; whatever else a place can be is worded as a
    // block, so a new kind of place would need a phrase and a test here.
    const char *place = problem.place == ReadPlace::Line ? LineWords : BlockWords;
    return wordsOf(place, translate).arg(QString::number(problem.at), text);
}
