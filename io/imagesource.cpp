#include "io/imagesource.h"
#include "io/filehelpers.h"

bool FileSource::open()
{
    return isRegularFile(file.fileName()) && file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}
