#ifndef LAYOUTREADER_H
#define LAYOUTREADER_H

#include "io/imagesource.h"
#include "io/streamstatus.h"
#include "merge/imagestream.h"

#include <memory>
#include <vector>

struct MergeLayout;

// Reads the merged image of a layout front to back from any offset on: the inputs' bytes where
// they lie, the layout's fill byte between them. Each input is opened where the reads first
// meet it and read on from there.
class LayoutReader
{
public:
    explicit LayoutReader(const MergeLayout &layout);
    ~LayoutReader();

    // The bytes offset .. offset + length - 1; on a failure *failedImage names the input.
    StreamStatus read(char *piece, qint64 offset, qint64 length, int *failedImage);
    // The same with edit applied, added to checksum: what every end of the merge makes of a
    // piece before it writes it.
    StreamStatus readEdited(char *piece, qint64 offset, qint64 length, const PieceEdit &edit,
                            ChecksumRun &checksum, int *failedImage);

private:
    const MergeLayout &layout;
    std::vector<std::unique_ptr<ImageSource>> sources;
};

#endif
