#ifndef ADDRESSEDSINK_H
#define ADDRESSEDSINK_H

#include "io/imagesink.h"

// A sink whose output carries the address of every byte (text records, UF2 blocks), so that it
// can leave bytes out: a sparse output leaves the fill to the erased flash.
class AddressedSink : public ImageSink
{
public:
    // Leaves out the next length bytes: the output holds nothing for them.
    virtual void skip(qint64 length) = 0;
};

#endif
