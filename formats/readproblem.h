#ifndef READPROBLEM_H
#define READPROBLEM_H

#include <QStringList>

// Why a file cannot be read as an image: a code and the facts its words put in, where the file
// says it (a line or a block), so that each front end words it in its language.
enum class ReadProblemCode {
    None,
    // The file itself.
    NoSuchFile,
    IsDirectory,
    NotRegularFile,
    CannotRead, // the system's reason
    OutOfResources, // no memory or no thread to read it with
    CannotReadAgain, // changed since it was indexed
    StandardInputTaken, // standard input is already one of the inputs
    StandardInputTerminal,
    StandardInputUncopied, // the system's reason
    NoAddresses, // a raw image has no addresses to decode
    SpanTooWide, // the most a merged image holds
    // Hex and S-record lines.
    NoColon,
    NoS,
    NotHexPairs,
    LengthMismatch,
    WrongChecksum, // expected, found
    UnknownRecordType, // the type, two digits
    WrongDataLength, // the type
    AddressFieldNotZero, // the type
    UnknownSRecordType, // the type's digit
    RunsPastAddressSpace, // the first address
    LineTooLong, // the most MiB
    RecordCount, // stated, counted; count: counted
    WritesAgain, // the address
    WritesAgainDifferently, // the address
    NoEndRecord,
    NoDataRecords,
    // TI-TXT lines.
    AtWithoutAddress,
    NotHexAddress, // the digits after '@'
    AddressTooWide, // the digits after '@'
    NotHexByte, // the token
    NotTwoDigitByte, // the token
    BytesAfterEnd,
    BytesBeforeAddress,
    NoTiTxtEnd,
    // Verilog VMEM.
    UnclosedComment,
    NotHexWord, // the token
    NotVmemAddress, // the token
    UndefinedDigit, // the token
    LoneSlash,
    WordTooWide, // the word
    WordWiderThanGiven, // the word, its bits, the option
    WordPastAddressSpace, // the word address
    LinesOverlap, // the line, the first and the last address
    NoWords,
    // UF2 blocks.
    BadMagic,
    FileContainer,
    PayloadTooLarge, // the size, the most
    TagTooShort, // the byte, the size, the least
    TagPastDataArea, // the byte, the size, the data area's bytes
    BlockWritesAgain, // the address, the block before
    BlockCutShort, // the file's bytes, the block size
    TooManyBlocks,
    SeveralFamilies, // their names
    NoBlocksOfFamily, // the family asked for, those there are
    NoMainFlashBlocksSkipped, // count: the blocks passed over
    NoMainFlashBlocks,
    // ELF.
    NotElf,
    UnknownElfClass, // the class
    UnknownByteOrder, // the byte order
    ElfHeaderCutShort,
    TooManyProgramHeaders,
    ProgramHeadersOutside,
    SectionHeadersOutside,
    SectionOutside, // the section
    SegmentOutside, // the segment, its address
    SegmentFileBytes, // the segment, its address
    SegmentPastAddressSpace, // the segment, its address
    SegmentTooManyPieces, // the segment, its address, the most
    SegmentsOverlap, // the segment, its address, where
    ElfSpanTooWide, // the most
    NoLoadableBytes
};

// Where in the file a problem lies, when the file says.
enum class ReadPlace { File, Line, Block };

struct ReadProblem
{
    ReadProblemCode code = ReadProblemCode::None;
    QStringList facts; // the numbers and names, as the words show them
    qint64 count = -1; // the number a plural in the words follows, where there is one
    ReadPlace place = ReadPlace::File;
    quint64 at = 0; // the line or block number

    bool isNone() const { return code == ReadProblemCode::None; }
    ReadProblem atLine(quint64 line) const { return placed(ReadPlace::Line, line); }
    ReadProblem atBlock(quint64 block) const { return placed(ReadPlace::Block, block); }

private:
    ReadProblem placed(ReadPlace where, quint64 number) const
    {
        ReadProblem problem = *this;
        problem.place = where;
        problem.at = number;
        return problem;
    }
};

inline ReadProblem readProblem(ReadProblemCode code, const QStringList &facts = {})
{
    return { code, facts, -1, ReadPlace::File, 0 };
}

// Gives a text of the words in the front end's language; null for the words as written.
using Translation = QString (*)(const char *source);

// The words of a problem, "line 12: wrong checksum: expected 0x3A, found 0x3B".
QString readProblemText(const ReadProblem &problem, Translation translate = nullptr);

#endif
