#include "playback/mp4_audio_track.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdlib>

namespace {
// A header (moov) larger than this is not a music file's; refusing it bounds what a broken
// or hostile file can make us allocate.
constexpr qint64 k_largestMoov = 64 * 1024 * 1024;
// Over a day of AAC at 44.1 kHz.
constexpr quint32 k_mostSamples = 4'000'000;

quint32 fourcc(const char (&name)[5])
{
    return quint32(quint8(name[0])) << 24 | quint32(quint8(name[1])) << 16
        | quint32(quint8(name[2])) << 8 | quint32(quint8(name[3]));
}

// Bounds-checked big-endian reads over one box's payload.
class Reader
{
public:
    Reader(const char *data, qint64 size)
        : m_data(reinterpret_cast<const quint8 *>(data)), m_size(size)
    {
    }

    bool ok() const { return m_ok; }
    qint64 remaining() const { return m_size - m_pos; }
    void skip(qint64 bytes) { take(bytes); }
    quint32 u8() { const quint8 *p = take(1); return p ? p[0] : 0; }
    quint32 u32()
    {
        const quint8 *p = take(4);
        return p ? quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3] : 0;
    }
    quint64 u64()
    {
        const quint64 high = u32();
        return high << 32 | u32();
    }

private:
    const quint8 *take(qint64 bytes)
    {
        if (!m_ok || bytes < 0 || bytes > remaining()) {
            m_ok = false;
            return nullptr;
        }
        const quint8 *p = m_data + m_pos;
        m_pos += bytes;
        return p;
    }

    const quint8 *m_data;
    qint64 m_size;
    qint64 m_pos = 0;
    bool m_ok = true;
};

struct Box
{
    quint32 type = 0;
    const char *payload = nullptr;
    qint64 size = 0;
};

struct BoxHeader
{
    quint32 type = 0;
    qint64 headerSize = 0;
    qint64 boxSize = 0;
};

// The header at the start of `bytes` (16 of them, or fewer at the end), of a box that has
// `room` bytes before its container ends: a size of 0 means "to the end", 1 a 64-bit size.
std::optional<BoxHeader> boxHeader(const char *bytes, qint64 available, qint64 room)
{
    Reader header(bytes, available);
    quint64 boxSize = header.u32();
    const quint32 type = header.u32();
    qint64 headerSize = 8;
    if (boxSize == 1) {
        boxSize = header.u64();
        headerSize = 16;
    } else if (boxSize == 0) {
        boxSize = quint64(room);
    }
    if (!header.ok() || boxSize < quint64(headerSize) || boxSize > quint64(room))
        return std::nullopt;
    return BoxHeader{type, headerSize, qint64(boxSize)};
}

// The boxes directly inside [data, data + size).
std::vector<Box> childBoxes(const char *data, qint64 size)
{
    std::vector<Box> boxes;
    qint64 pos = 0;
    while (size - pos >= 8) {
        const std::optional<BoxHeader> header = boxHeader(data + pos, size - pos, size - pos);
        if (!header)
            break;
        boxes.push_back({header->type, data + pos + header->headerSize, header->boxSize - header->headerSize});
        pos += header->boxSize;
    }
    return boxes;
}

const Box *findBox(const std::vector<Box> &boxes, quint32 type)
{
    auto it = std::find_if(boxes.begin(), boxes.end(),
                           [type](const Box &b) { return b.type == type; });
    return it == boxes.end() ? nullptr : &*it;
}

// Follows a path of container boxes, e.g. mdia/minf/stbl.
std::optional<Box> descend(Box box, std::initializer_list<quint32> path)
{
    for (quint32 type : path) {
        const std::vector<Box> children = childBoxes(box.payload, box.size);
        const Box *child = findBox(children, type);
        if (!child)
            return std::nullopt;
        box = *child;
    }
    return box;
}

// Timescale of an mvhd or mdhd box (both start alike).
qint64 headerTimescale(const Box &box)
{
    Reader r(box.payload, box.size);
    const quint32 version = r.u8();
    r.skip(3);
    r.skip(version == 1 ? 16 : 8);
    const quint32 timescale = r.u32();
    return r.ok() ? qint64(timescale) : 0;
}

QByteArray readMoov(QFile &file)
{
    qint64 pos = 0;
    const qint64 fileSize = file.size();
    while (fileSize - pos >= 8) {
        if (!file.seek(pos))
            return {};
        const QByteArray headerBytes = file.read(16);
        const std::optional<BoxHeader> header =
            boxHeader(headerBytes.constData(), headerBytes.size(), fileSize - pos);
        if (!header)
            return {};
        if (header->type == fourcc("moov")) {
            const qint64 payloadSize = header->boxSize - header->headerSize;
            if (header->boxSize > k_largestMoov || !file.seek(pos + header->headerSize))
                return {};
            QByteArray moov = file.read(payloadSize);
            return moov.size() == payloadSize ? moov : QByteArray();
        }
        pos += header->boxSize;
    }
    return {};
}

bool readSampleTable(const Box &stbl, Mp4AudioTrack &track)
{
    const std::vector<Box> tables = childBoxes(stbl.payload, stbl.size);
    const Box *stts = findBox(tables, fourcc("stts"));
    const Box *stsz = findBox(tables, fourcc("stsz"));
    const Box *stsc = findBox(tables, fourcc("stsc"));
    const Box *stco = findBox(tables, fourcc("stco"));
    const Box *co64 = findBox(tables, fourcc("co64"));
    if (!stts || !stsz || !stsc || (!stco && !co64))
        return false;

    Reader sizes(stsz->payload, stsz->size);
    sizes.skip(4);
    const quint32 commonSize = sizes.u32();
    const quint32 count = sizes.u32();
    // The count must fit the table that follows it, so a damaged count allocates nothing large.
    if (!sizes.ok() || count == 0 || count > k_mostSamples
        || (commonSize == 0 && count > sizes.remaining() / 4))
        return false;
    {
        // The frame durations must cover the same count, too.
        Reader runs(stts->payload, stts->size);
        runs.skip(4);
        quint64 covered = 0;
        quint32 entries = runs.u32();
        for (; runs.ok() && entries > 0 && covered <= count; --entries) {
            covered += runs.u32();
            runs.skip(4);
        }
        if (!runs.ok() || covered != count)
            return false;
    }
    track.samples.resize(count);
    for (Mp4AudioTrack::Sample &sample : track.samples)
        sample.size = commonSize ? commonSize : sizes.u32();

    Reader times(stts->payload, stts->size);
    times.skip(4);
    quint32 entries = times.u32();
    quint32 index = 0;
    qint64 time = 0;
    while (times.ok() && entries-- > 0) {
        const quint32 run = times.u32();
        const quint32 delta = times.u32();
        for (quint32 i = 0; i < run && index < count; ++i, ++index) {
            track.samples[index].time = time;
            track.samples[index].duration = delta;
            time += delta;
        }
    }
    if (!sizes.ok() || !times.ok() || index != count)
        return false;

    Reader offsets(co64 ? co64->payload : stco->payload, co64 ? co64->size : stco->size);
    offsets.skip(4);
    const quint32 chunkCount = offsets.u32();
    if (!offsets.ok() || chunkCount > count)
        return false;
    std::vector<quint64> chunkOffsets(chunkCount);
    for (quint64 &offset : chunkOffsets)
        offset = co64 ? offsets.u64() : offsets.u32();

    Reader chunks(stsc->payload, stsc->size);
    chunks.skip(4);
    const quint32 runs = chunks.u32();
    struct Run { quint32 firstChunk, perChunk; };
    std::vector<Run> chunkRuns;
    for (quint32 i = 0; i < runs && chunks.ok(); ++i) {
        const quint32 firstChunk = chunks.u32();
        const quint32 perChunk = chunks.u32();
        chunks.skip(4);
        chunkRuns.push_back({firstChunk, perChunk});
    }
    if (!offsets.ok() || !chunks.ok() || chunkRuns.empty())
        return false;
    index = 0;
    for (std::size_t r = 0; r < chunkRuns.size(); ++r) {
        const quint32 first = chunkRuns[r].firstChunk;
        const quint32 last =
            r + 1 < chunkRuns.size() ? chunkRuns[r + 1].firstChunk : chunkCount + 1;
        if (first == 0 || last < first)
            return false;
        for (quint32 chunk = first; chunk < last && chunk <= chunkCount; ++chunk) {
            quint64 offset = chunkOffsets[chunk - 1];
            for (quint32 i = 0; i < chunkRuns[r].perChunk && index < count; ++i, ++index) {
                track.samples[index].offset = offset;
                offset += track.samples[index].size;
            }
        }
    }
    return index == count;
}

// Applies the edit list, if any. The list's lengths are in the movie's timescale, usually
// milliseconds, so a length that matches the end of the track to within one such unit is taken
// to mean the end of the track, which the sample table gives to the sample.
bool readEdits(const Box &trak, qint64 movieTimescale, Mp4AudioTrack &track)
{
    const Mp4AudioTrack::Sample &lastSample = track.samples.back();
    const qint64 trackLength = lastSample.time + lastSample.duration;
    track.presentedStart = 0;
    track.presentedLength = trackLength;
    const std::optional<Box> elst = descend(trak, {fourcc("edts"), fourcc("elst")});
    if (!elst)
        return true;
    Reader r(elst->payload, elst->size);
    const quint32 version = r.u8();
    r.skip(3);
    const quint32 entries = r.u32();
    if (!r.ok() || entries != 1)
        return false;
    const qint64 length = version == 1 ? qint64(r.u64()) : qint64(r.u32());
    const qint64 mediaTime = version == 1 ? qint64(r.u64()) : qint64(qint32(r.u32()));
    const quint32 rate = r.u32();
    if (!r.ok() || mediaTime < 0 || mediaTime >= trackLength || rate != 0x10000
        || movieTimescale <= 0 || length < 0)
        return false;
    track.presentedStart = mediaTime;
    track.edited = true;
    const qint64 rest = trackLength - mediaTime;
    if (length == 0) {
        track.presentedLength = rest;
        return true;
    }
    const qint64 editLength = qint64(
        (__int128(length) * track.timescale + movieTimescale / 2) / movieTimescale);
    const qint64 oneUnit = (track.timescale + movieTimescale - 1) / movieTimescale;
    track.presentedLength =
        std::abs(editLength - rest) <= oneUnit ? rest : std::min(editLength, rest);
    return track.presentedLength > 0;
}
} // namespace

qint64 Mp4AudioTrack::indexAt(qint64 time) const
{
    auto it = std::lower_bound(samples.begin(), samples.end(), time,
                               [](const Sample &s, qint64 t) { return s.time < t; });
    return it != samples.end() && it->time == time ? qint64(it - samples.begin()) : -1;
}

std::optional<Mp4AudioTrack> readMp4AudioTrack(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray moov = readMoov(file);
    if (moov.isEmpty())
        return std::nullopt;
    const std::vector<Box> top = childBoxes(moov.constData(), moov.size());
    const Box *mvhd = findBox(top, fourcc("mvhd"));
    if (!mvhd)
        return std::nullopt;
    const qint64 movieTimescale = headerTimescale(*mvhd);
    for (const Box &trak : top) {
        if (trak.type != fourcc("trak"))
            continue;
        const std::optional<Box> hdlr = descend(trak, {fourcc("mdia"), fourcc("hdlr")});
        if (!hdlr)
            continue;
        Reader handler(hdlr->payload, hdlr->size);
        handler.skip(8);
        if (handler.u32() != fourcc("soun") || !handler.ok())
            continue;
        // The first sound track is the one the demuxer exposes first.
        Mp4AudioTrack track;
        const std::optional<Box> mdhd = descend(trak, {fourcc("mdia"), fourcc("mdhd")});
        const std::optional<Box> stbl =
            descend(trak, {fourcc("mdia"), fourcc("minf"), fourcc("stbl")});
        if (!mdhd || !stbl)
            return std::nullopt;
        track.timescale = headerTimescale(*mdhd);
        if (track.timescale <= 0 || !readSampleTable(*stbl, track)
            || !readEdits(trak, movieTimescale, track))
            return std::nullopt;
        return track;
    }
    return std::nullopt;
}
