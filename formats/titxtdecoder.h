#ifndef TITXTDECODER_H
#define TITXTDECODER_H

#include "formats/recorddecoder.h"

#include <QByteArray>

#include <vector>

// What one line of a TI-TXT file is.
enum class TiTxtLine {
    Address, // "@ADDR": a section starts there
    Bytes, // hexadecimal byte pairs at the addresses that follow
    End, // "q" or "Q"
    Malformed
};

// Reads one line without its line end and trailing blanks: the address of an "@ADDR" line into
// *address, the bytes of a line of byte pairs into *bytes. Says why in *why when it is
// malformed and why is given.
TiTxtLine readTiTxtLine(const char *line, int length, quint64 *address,
                        std::vector<unsigned char> *bytes, ReadProblem *why = nullptr);

// Whether the complete lines of the first bytes of a file are an "@ADDR" line, then lines of
// byte pairs, further sections and "q", as TI's MSP430 and C2000 tools write them; after a "q",
// only a joined file's "@ADDR" line may follow.
bool isTiTxtHead(const QByteArray &head);

// TI-TXT: "@ADDR" (hexadecimal, up to 32 bits) starts a section, each line of byte pairs
// separated by blanks goes on from where the line before stopped, and "q" ends the file. A
// line of bytes before the first "@", or between a "q" and the next, is refused: it has no
// address.
class TiTxtDecoder : public RecordDecoder
{
public:
    using RecordDecoder::take;
    ReadProblem take(const char *line, int length) override;
    // An "@ADDR" line sets all a section's lines depend on.
    bool startsChunk(const char *line, int length) const override;
    // A Verilog VMEM file of bytes looks like TI-TXT without its "q".
    ReadProblem missingEnd() const override;

private:
    std::optional<quint64> address; // of the next byte of the section
    bool ended = false; // a "q" came before
    std::vector<unsigned char> bytes; // of the line taken last
};

// The data of one line when it is a valid line of bytes: 1 and the bytes in *bytes, 0 for
// another valid line or an empty one, -1 for anything malformed.
int dataOfTiTxtLine(const char *line, int length, std::vector<unsigned char> *bytes,
                    const unsigned char **data, int *dataLength);

#endif
