#ifndef UF2BLOCKS_H
#define UF2BLOCKS_H

#include <QByteArray>
#include <QVector>
#include <QtEndian>

// UF2 blocks built and taken apart from the field layout of the UF2 specification, for the
// tests' inputs and as the independent reader of the outputs.
namespace TestSupport {

struct Uf2Fields
{
    quint32 flags = 0x2000;
    quint32 address = 0;
    quint32 payloadSize = 0;
    quint32 number = 0;
    quint32 total = 0;
    quint32 family = 0;
    QByteArray payload; // payloadSize bytes
    bool framed = false; // both start magics and the end magic where they belong
    bool zeroTail = false; // nothing but zeros from the payload's end to the end magic
};

// One 512-byte block: magics at 0, 4 and 508, flags, address, size, number, total and family
// at 8 to 28, the payload at 32.
inline QByteArray uf2Block(quint32 address, const QByteArray &payload, quint32 number,
                           quint32 total, quint32 family, quint32 flags = 0x2000)
{
    const quint32 fields[] = { 0x0A324655, 0x9E5D5157, flags, address, quint32(payload.size()),
                               number, total, family };
    uchar block[512] = {};
    for (int i = 0; i < 8; ++i)
        qToLittleEndian<quint32>(fields[i], block + 4 * i);
    qToLittleEndian<quint32>(0x0AB16F30, block + 508);
    return QByteArray(reinterpret_cast<const char *>(block), 512)
            .replace(32, payload.size(), payload);
}

// The block with extension tags, as the UF2 specification places them: from the first 4-byte
// boundary after the payload. Flag 0x8000 (tags present) is set unless flagged is false.
inline QByteArray uf2Tagged(QByteArray block, const QByteArray &tags, bool flagged = true)
{
    const int payloadSize = int(qFromLittleEndian<quint32>(block.constData() + 16));
    block.replace((32 + payloadSize + 3) / 4 * 4, tags.size(), tags);
    if (flagged)
        qToLittleEndian<quint32>(qFromLittleEndian<quint32>(block.constData() + 8) | 0x8000,
                                 block.data() + 8);
    return block;
}

inline Uf2Fields uf2FieldsOf(const QByteArray &block)
{
    const auto field = [&block](int offset) {
        return qFromLittleEndian<quint32>(block.constData() + offset);
    };
    Uf2Fields fields;
    fields.framed = block.size() == 512 && field(0) == 0x0A324655 && field(4) == 0x9E5D5157
            && field(508) == 0x0AB16F30;
    fields.flags = field(8);
    fields.address = field(12);
    fields.payloadSize = field(16);
    fields.number = field(20);
    fields.total = field(24);
    fields.family = field(28);
    const int size = int(qMin<quint32>(fields.payloadSize, 476));
    fields.payload = block.mid(32, size);
    fields.zeroTail = block.mid(32 + size, 476 - size) == QByteArray(476 - size, '\0');
    return fields;
}

inline QVector<Uf2Fields> uf2BlocksOf(const QByteArray &file)
{
    QVector<Uf2Fields> blocks;
    for (int at = 0; at + 512 <= file.size(); at += 512)
        blocks.append(uf2FieldsOf(file.mid(at, 512)));
    return blocks;
}

} // namespace TestSupport

#endif
