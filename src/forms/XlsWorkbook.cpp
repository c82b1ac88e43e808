#include "forms/XlsWorkbook.h"

#include "platform/Errors.h"

#include <QSaveFile>
#include <QtEndian>
#include <cstring>

namespace {

// --- Little-endian byte building.

class ByteWriter {
public:
    ByteWriter &u8(quint8 v)
    {
        data.append(char(v));
        return *this;
    }
    ByteWriter &u16(quint16 v) { return u8(v & 0xFF).u8(v >> 8); }
    ByteWriter &u32(quint32 v) { return u16(v & 0xFFFF).u16(v >> 16); }
    ByteWriter &f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        return u32(quint32(bits)).u32(quint32(bits >> 32));
    }
    ByteWriter &utf16(const QString &text)
    {
        for (const QChar c : text)
            u16(c.unicode());
        return *this;
    }
    ByteWriter &raw(const QByteArray &bytes)
    {
        data.append(bytes);
        return *this;
    }
    ByteWriter &zeros(int count)
    {
        data.append(QByteArray(count, '\0'));
        return *this;
    }

    QByteArray data;
};

// --- BIFF8 records.

constexpr int MaxRecordData = 8224;

enum Record : quint16 {
    rEof = 0x000A,
    rCalcCount = 0x000C,
    rCalcMode = 0x000D,
    rPrecision = 0x000E,
    rRefMode = 0x000F,
    rDelta = 0x0010,
    rIteration = 0x0011,
    rProtect = 0x0012,
    rPassword = 0x0013,
    rWindowProtect = 0x0019,
    rDateMode = 0x0022,
    rPrintHeaders = 0x002A,
    rPrintGridlines = 0x002B,
    rFont = 0x0031,
    rContinue = 0x003C,
    rWindow1 = 0x003D,
    rBackup = 0x0040,
    rCodePage = 0x0042,
    rDefColWidth = 0x0055,
    rWriteAccess = 0x005C,
    rSaveRecalc = 0x005F,
    rColInfo = 0x007D,
    rGuts = 0x0080,
    rWsBool = 0x0081,
    rGridSet = 0x0082,
    rCountry = 0x008C,
    rHideObj = 0x008D,
    rFnGroupCount = 0x009C,
    rMms = 0x00C1,
    rBookBool = 0x00DA,
    rXf = 0x00E0,
    rInterfaceHdr = 0x00E1,
    rInterfaceEnd = 0x00E2,
    rSst = 0x00FC,
    rLabelSst = 0x00FD,
    rExtSst = 0x00FF,
    rTabId = 0x013D,
    rUsesElfs = 0x0160,
    rDsf = 0x0161,
    rProt4Rev = 0x01AF,
    rRefreshAll = 0x01B7,
    rProt4RevPass = 0x01BC,
    rDimensions = 0x0200,
    rNumber = 0x0203,
    rRow = 0x0208,
    rDefaultRowHeight = 0x0225,
    rWindow2 = 0x023E,
    rStyle = 0x0293,
    rBof = 0x0809,
    rFormat = 0x041E,
    rBoundSheet = 0x0085,
};

void record(ByteWriter &out, quint16 type, const QByteArray &data)
{
    out.u16(type).u16(quint16(data.size())).raw(data);
}

void record16(ByteWriter &out, quint16 type, quint16 value) { record(out, type, ByteWriter().u16(value).data); }

// XLUnicodeString: 16-bit length, flags (1: UTF-16), characters.
QByteArray unicodeString(const QString &text) { return ByteWriter().u16(quint16(text.size())).u8(1).utf16(text).data; }

// ShortXLUnicodeString: 8-bit length, flags, characters.
QByteArray shortUnicodeString(const QString &text)
{
    return ByteWriter().u8(quint8(text.size())).u8(1).utf16(text).data;
}

QByteArray bof(quint16 kind)
{
    return ByteWriter().u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06).data;
}

QByteArray font(bool bold)
{
    return ByteWriter()
        .u16(200)           // 10 pt in twips
        .u16(bold ? 1 : 0)  // the old bold bit, which readers still look at; no italic etc.
        .u16(0x7FFF)        // the window text colour
        .u16(bold ? 700 : 400)
        .u16(0)  // no super- or subscript
        .u8(0)   // not underlined
        .u8(2)   // swiss family
        .u8(0)   // ANSI character set
        .u8(0)
        .raw(shortUnicodeString(QStringLiteral("Arial")))
        .data;
}

// Font indexes as records number them: the fifth FONT record is index 5 (index 4 does not exist).
constexpr quint16 NormalFont = 0;
constexpr quint16 BoldFont = 5;

// Number formats of our own (custom formats start at 164).
constexpr quint16 DateFormat = 164;
constexpr quint16 TimeFormat = 165;
constexpr quint16 DateTimeFormat = 166;
constexpr quint16 CurrencyFormat = 167;

// An XF record: a style XF (parent none) or a cell XF (parent the Normal style).
QByteArray xf(quint16 fontIndex, quint16 format, bool style, quint8 usedAttributes)
{
    const quint16 flags = style ? 0xFFF5 : 0x0001;  // locked; a style has the style bit and no parent
    return ByteWriter()
        .u16(fontIndex)
        .u16(format)
        .u16(flags)
        .u8(0x20)  // aligned at the bottom
        .u8(0)     // no rotation
        .u8(0)     // no indent
        .u8(usedAttributes)
        .u32(0)  // no borders
        .u32(0)
        .u16(0x20C0)  // pattern colours: the system's foreground and background
        .data;
}

// The first cell XF after the 16 built-in ones.
constexpr quint16 FirstCellXf = 16;

QString cleanSheetName(const QString &name)
{
    QString result = name;
    for (QChar &c : result) {
        if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    }
    result = result.left(31).trimmed();
    return result.isEmpty() ? QStringLiteral("Hoja1") : result;
}

// Days since 30/12/1899 with the time as a fraction, from the moment's own fields (no time zone).
double serial(const QDateTime &moment)
{
    static const QDate origin(1899, 12, 30);
    const double days = double(origin.daysTo(moment.date()));
    return days + double(moment.time().msecsSinceStartOfDay()) / 86400000.0;
}

}  // namespace

TXlsWorkbook::TXlsWorkbook(const QString &SheetName) : sheetName_(cleanSheetName(SheetName)) {}

void TXlsWorkbook::Check(int Row, int Column) const
{
    if (Row < 0 || Row >= MaxRows || Column < 0 || Column >= MaxColumns)
        throw EInOutError(QStringLiteral("La celda (%1, %2) queda fuera de los límites de una hoja de Excel 97-2003")
                              .arg(Row + 1)
                              .arg(Column + 1));
}

void TXlsWorkbook::SetText(int Row, int Column, const QString &Text, CellStyle Style)
{
    Check(Row, Column);
    const QString text = Text.left(32767);  // the longest text a cell holds
    auto found = stringIndex_.constFind(text);
    int index;
    if (found == stringIndex_.constEnd()) {
        index = strings_.size();
        strings_.append(text);
        stringIndex_.insert(text, index);
    } else {
        index = *found;
    }
    Cell &cell = rows_[Row][Column];
    if (!cell.isText)
        ++textCells_;
    cell.isText = true;
    cell.sst = index;
    cell.style = Style;
}

void TXlsWorkbook::SetNumber(int Row, int Column, double Value, CellStyle Style)
{
    Check(Row, Column);
    Cell &cell = rows_[Row][Column];
    if (cell.isText)
        --textCells_;
    cell.isText = false;
    cell.number = Value;
    cell.style = Style;
}

void TXlsWorkbook::SetDateTime(int Row, int Column, const QDateTime &Value, CellStyle Style)
{
    double value = serial(Value);
    if (Style == csTime)
        value -= double(qint64(value));
    else if (Style == csDate)
        value = double(QDate(1899, 12, 30).daysTo(Value.date()));
    SetNumber(Row, Column, value, Style);
}

void TXlsWorkbook::SetColumnWidth(int Column, int Pixels)
{
    Check(0, Column);
    // Characters of the default font, in 1/256 of a character.
    widths_[Column] = qBound(256, Pixels * 256 / 7, 255 * 256);
}

QByteArray TXlsWorkbook::SheetStream() const
{
    ByteWriter out;
    record(out, rBof, bof(0x0010));
    record16(out, rCalcMode, 1);
    record16(out, rCalcCount, 100);
    record16(out, rRefMode, 1);
    record16(out, rIteration, 0);
    record(out, rDelta, ByteWriter().f64(0.001).data);
    record16(out, rSaveRecalc, 1);
    record16(out, rPrintHeaders, 0);
    record16(out, rPrintGridlines, 0);
    record16(out, rGridSet, 1);
    record(out, rGuts, ByteWriter().u16(0).u16(0).u16(0).u16(0).data);
    record(out, rDefaultRowHeight, ByteWriter().u16(0).u16(0x00FF).data);
    record16(out, rWsBool, 0x04C1);
    record16(out, rDefColWidth, 8);
    for (auto it = widths_.constBegin(); it != widths_.constEnd(); ++it)
        record(out, rColInfo,
               ByteWriter()
                   .u16(quint16(it.key()))
                   .u16(quint16(it.key()))
                   .u16(quint16(it.value()))
                   .u16(15)
                   .u16(0)
                   .u16(0)
                   .data);

    int lastRow = -1;
    int lastColumn = -1;
    for (auto row = rows_.constBegin(); row != rows_.constEnd(); ++row) {
        if (row.value().isEmpty())
            continue;
        lastRow = qMax(lastRow, row.key());
        lastColumn = qMax(lastColumn, row.value().lastKey());
    }
    record(out, rDimensions,
           ByteWriter().u32(0).u32(quint32(lastRow + 1)).u16(0).u16(quint16(lastColumn + 1)).u16(0).data);

    for (auto row = rows_.constBegin(); row != rows_.constEnd(); ++row) {
        if (row.value().isEmpty())
            continue;
        const quint16 r = quint16(row.key());
        record(out, rRow,
               ByteWriter()
                   .u16(r)
                   .u16(quint16(row.value().firstKey()))
                   .u16(quint16(row.value().lastKey() + 1))
                   .u16(0x00FF)  // default height
                   .u16(0)
                   .u16(0)
                   .u16(0x0100)  // reserved bit that must be set
                   .u16(15)
                   .data);
        for (auto cell = row.value().constBegin(); cell != row.value().constEnd(); ++cell) {
            const quint16 xfIndex = quint16(FirstCellXf + cell.value().style);
            if (cell.value().isText)
                record(out, rLabelSst,
                       ByteWriter().u16(r).u16(quint16(cell.key())).u16(xfIndex).u32(quint32(cell.value().sst)).data);
            else
                record(out, rNumber,
                       ByteWriter().u16(r).u16(quint16(cell.key())).u16(xfIndex).f64(cell.value().number).data);
        }
    }

    record(out, rWindow2, ByteWriter().u16(0x06B6).u16(0).u16(0).u32(64).u16(0).u16(0).u32(0).data);
    record(out, rEof, QByteArray());
    return out.data;
}

QByteArray TXlsWorkbook::WorkbookStream() const
{
    ByteWriter out;
    record(out, rBof, bof(0x0005));
    record16(out, rInterfaceHdr, 1200);
    record16(out, rMms, 0);
    record(out, rInterfaceEnd, QByteArray());
    QByteArray user = unicodeString(QStringLiteral("Fidelos"));
    user.append(QByteArray(112 - user.size(), ' '));  // the user name, padded with blanks
    record(out, rWriteAccess, user);
    record16(out, rCodePage, 1200);
    record16(out, rDsf, 0);
    record16(out, rTabId, 1);
    record16(out, rFnGroupCount, 14);
    record16(out, rWindowProtect, 0);
    record16(out, rProtect, 0);
    record16(out, rPassword, 0);
    record16(out, rProt4Rev, 0);
    record16(out, rProt4RevPass, 0);
    record16(out, rBackup, 0);
    record16(out, rHideObj, 0);
    record(
        out, rWindow1,
        ByteWriter().u16(0x0168).u16(0x001E).u16(0x3FCF).u16(0x2A4E).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258).data);
    record16(out, rDateMode, 0);
    record16(out, rPrecision, 1);
    record16(out, rRefreshAll, 0);
    record16(out, rBookBool, 0);

    // Fonts 0 to 3 normal, font 5 bold.
    for (int i = 0; i < 4; ++i)
        record(out, rFont, font(false));
    record(out, rFont, font(true));

    const auto format = [&out](quint16 index, const QString &code) {
        record(out, rFormat, ByteWriter().u16(index).raw(unicodeString(code)).data);
    };
    format(DateFormat, QStringLiteral("dd/mm/yyyy"));
    format(TimeFormat, QStringLiteral("hh:mm:ss"));
    format(DateTimeFormat, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    format(CurrencyFormat, QStringLiteral("\"$\"#,##0.00"));

    // The 16 built-in XFs: the Normal style, 14 outline styles, the default cell format.
    record(out, rXf, xf(NormalFont, 0, true, 0x00));
    for (int i = 1; i < 15; ++i)
        record(out, rXf, xf(i <= 2 ? 1 : i <= 4 ? 2 : NormalFont, 0, true, 0xF4));
    record(out, rXf, xf(NormalFont, 0, false, 0x00));
    // Our cell XFs, in CellStyle order from FirstCellXf: general, bold, date, time, date and time, currency.
    constexpr quint8 fontAndFormat = 0x0C;
    record(out, rXf, xf(NormalFont, 0, false, fontAndFormat));
    record(out, rXf, xf(BoldFont, 0, false, fontAndFormat));
    record(out, rXf, xf(NormalFont, DateFormat, false, fontAndFormat));
    record(out, rXf, xf(NormalFont, TimeFormat, false, fontAndFormat));
    record(out, rXf, xf(NormalFont, DateTimeFormat, false, fontAndFormat));
    record(out, rXf, xf(NormalFont, CurrencyFormat, false, fontAndFormat));

    record(out, rStyle, ByteWriter().u16(0x8000).u8(0).u8(0xFF).data);  // built-in Normal on XF 0
    record16(out, rUsesElfs, 0);

    // BOUNDSHEET holds the stream offset of the sheet's BOF: patched once the globals are complete.
    const int boundSheetAt = out.data.size() + 4;
    record(out, rBoundSheet, ByteWriter().u32(0).u8(0).u8(0).raw(shortUnicodeString(sheetName_)).data);
    record(out, rCountry, ByteWriter().u16(1).u16(1).data);

    // The shared strings, split into CONTINUE records; a string cut by a record boundary carries its
    // flags byte again at the start of the continuation. Every eighth (or more) string is indexed by
    // EXTSST with its stream offset and its offset inside its record.
    const int perBucket = qMax(8, int((strings_.size() + 127) / 128));
    ByteWriter extsst;
    extsst.u16(quint16(perBucket));
    {
        QByteArray current = ByteWriter().u32(quint32(textCells_)).u32(quint32(strings_.size())).data;
        quint16 currentType = rSst;
        const auto flush = [&] {
            record(out, currentType, current);
            current.clear();
            currentType = rContinue;
        };
        for (int i = 0; i < strings_.size(); ++i) {
            const QString &text = strings_[i];
            // The header (length and flags) and at least one character stay together.
            if (current.size() + 3 + 2 > MaxRecordData)
                flush();
            if (i % perBucket == 0)
                extsst.u32(quint32(out.data.size() + 4 + current.size())).u16(quint16(4 + current.size())).u16(0);
            current.append(ByteWriter().u16(quint16(text.size())).u8(1).data);
            int done = 0;
            while (done < text.size()) {
                const int room = (MaxRecordData - current.size()) / 2;
                if (room <= 0) {
                    flush();
                    current.append(char(1));  // the flags byte again: UTF-16
                    continue;
                }
                const int take = qMin(room, int(text.size()) - done);
                current.append(ByteWriter().utf16(text.mid(done, take)).data);
                done += take;
            }
        }
        flush();
    }
    record(out, rExtSst, extsst.data);
    record(out, rEof, QByteArray());

    const quint32 sheetOffset = quint32(out.data.size());
    qToLittleEndian<quint32>(sheetOffset, out.data.data() + boundSheetAt);
    out.raw(SheetStream());
    return out.data;
}

QByteArray TXlsWorkbook::Bytes() const { return CompoundFile(WorkbookStream()); }

void TXlsWorkbook::Save(const QString &FileName) const
{
    const QByteArray bytes = Bytes();
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EInOutError(
            QStringLiteral("No fue posible escribir el archivo %1: %2").arg(FileName, file.errorString()));
}

// --- OLE2 compound file, version 3 (512-byte sectors). The stream is kept at 4096 bytes or more so that
// it lives in regular sectors (smaller streams would belong in the mini stream).

namespace {

constexpr int SectorSize = 512;
constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int MiniStreamCutoff = 4096;
constexpr int HeaderDifatEntries = 109;
constexpr int EntriesPerSector = SectorSize / 4;

QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    ByteWriter entry;
    QByteArray nameBytes = ByteWriter().utf16(name).u16(0).data;
    entry.raw(nameBytes).zeros(64 - nameBytes.size());
    entry.u16(quint16(nameBytes.size()));
    entry.u8(type).u8(1);  // black node
    entry.u32(NoStream).u32(NoStream).u32(child);
    entry.zeros(16 + 4 + 8 + 8);  // class id, state bits, creation and modification times
    entry.u32(start).u32(size).u32(0);
    return entry.data;
}

QByteArray emptyDirectoryEntry()
{
    return ByteWriter().zeros(64 + 2 + 2).u32(NoStream).u32(NoStream).u32(NoStream).zeros(16 + 4 + 8 + 8 + 4 + 8).data;
}

}  // namespace

QByteArray CompoundFile(const QByteArray &WorkbookStream)
{
    QByteArray stream = WorkbookStream;
    if (stream.size() < MiniStreamCutoff)
        stream.append(QByteArray(MiniStreamCutoff - stream.size(), '\0'));
    const quint32 streamSize = quint32(stream.size());
    const quint32 streamSectors = quint32((stream.size() + SectorSize - 1) / SectorSize);
    stream.append(QByteArray(int(streamSectors) * SectorSize - stream.size(), '\0'));

    // Sectors: the stream, one directory sector, the FAT, then the DIFAT sectors beyond the header's 109.
    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    for (;;) {
        difatSectors = fatSectors > HeaderDifatEntries
                           ? (fatSectors - HeaderDifatEntries + EntriesPerSector - 2) / (EntriesPerSector - 1)
                           : 0;
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        if (total <= fatSectors * EntriesPerSector)
            break;
        ++fatSectors;
    }
    const quint32 directorySector = streamSectors;
    const quint32 firstFat = directorySector + 1;
    const quint32 firstDifat = firstFat + fatSectors;

    QList<quint32> fat(int(fatSectors * EntriesPerSector), FreeSect);
    for (quint32 i = 0; i < streamSectors; ++i)
        fat[int(i)] = i + 1 < streamSectors ? i + 1 : EndOfChain;
    fat[int(directorySector)] = EndOfChain;
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[int(firstFat + i)] = FatSect;
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[int(firstDifat + i)] = DifSect;

    ByteWriter header;
    header.u32(0xE011CFD0).u32(0xE11AB1A1);  // signature D0 CF 11 E0 A1 B1 1A E1
    header.zeros(16);
    header.u16(0x003E).u16(0x0003).u16(0xFFFE).u16(9).u16(6).zeros(6);
    header.u32(0).u32(fatSectors).u32(directorySector).u32(0).u32(MiniStreamCutoff);
    header.u32(EndOfChain).u32(0);  // no mini FAT
    header.u32(difatSectors ? firstDifat : EndOfChain).u32(difatSectors);
    for (quint32 i = 0; i < HeaderDifatEntries; ++i)
        header.u32(i < fatSectors ? firstFat + i : FreeSect);

    ByteWriter file;
    file.raw(header.data).raw(stream);
    file.raw(directoryEntry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0));
    file.raw(directoryEntry(QStringLiteral("Workbook"), 2, NoStream, 0, streamSize));
    file.raw(emptyDirectoryEntry()).raw(emptyDirectoryEntry());
    for (const quint32 entry : std::as_const(fat))
        file.u32(entry);
    // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector (or end of chain).
    quint32 next = HeaderDifatEntries;
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (int i = 0; i < EntriesPerSector - 1; ++i, ++next)
            file.u32(next < fatSectors ? firstFat + next : FreeSect);
        file.u32(d + 1 < difatSectors ? firstDifat + d + 1 : EndOfChain);
    }
    return file.data;
}
