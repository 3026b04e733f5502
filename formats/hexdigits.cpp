#include "formats/hexdigits.h"

namespace {

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

quint8 byteSum(const QByteArray &bytes)
{
    quint8 sum = 0;
    for (const char byte : bytes)
        sum += static_cast<quint8>(byte);
    return sum;
}

bool decodeHexPairs(const char *text, int length, QByteArray *bytes)
{
    if (length % 2 != 0)
        return false;
    bytes->resize(length / 2);
    for (int i = 0; i < length; i += 2) {
        const int high = digitValue(text[i]);
        const int low = digitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        (*bytes)[i / 2] = static_cast<char>(high << 4 | low);
    }
    return true;
}

QString wrongChecksum(const QByteArray &bytes, quint8 expected)
{
    return QString::asprintf("wrong checksum: expected 0x%02X, found 0x%02X", expected,
                             quint8(bytes.back()));
}
