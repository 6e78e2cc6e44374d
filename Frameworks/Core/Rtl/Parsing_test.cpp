/*
 * Checks the frame parser against a second, much simpler reading of the same bytes. Streams are
 * built from a frame description and fed through a concrete framer in pieces of chosen sizes,
 * while a recorder behind the two handlers copies what arrives. The frames and the joined garbage
 * must match what the reference finds with the whole stream in view, whatever the cuts. Other
 * tests pin single behaviours by hand: immediate delivery of empty frames, recovery after a
 * raising handler, resetting, absent handlers and the ban on feeding from within a handler.
 */
#include "Frameworks/Core/Rtl/Parsing.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <stdexcept>
#include <string>

namespace Vek {
namespace {

using Bytes = std::vector<uint8_t>;

// Frame: marker, data length (1 or 2 bytes, little-endian), data, and, when
// the trailer is on, the 8-bit sum of every byte before it.
struct TFrameSpec {
    Bytes Marker{0xA5};
    size_t LengthBytes = 1;
    size_t Trailer = 1;
    size_t MaxData = 8;

    size_t HeaderSize() const { return Marker.size() + LengthBytes; }
    size_t DataLength(const uint8_t* header) const
    {
        size_t v = header[Marker.size()];
        if (LengthBytes == 2) v |= size_t(header[Marker.size() + 1]) << 8;
        return v;
    }
    // The sum is cut to 8 bits before comparing. With a trailer the frame must hold at least one
    // byte, which a complete header already ensures.
    bool SumMatches(const uint8_t* frame, size_t length) const
    {
        if (Trailer == 0) return true;
        uint8_t sum = static_cast<uint8_t>(std::accumulate(frame, frame + length - 1, 0u));
        return sum == frame[length - 1];
    }
    // Builds a good frame: with the default spec, data 01 gives A5 01 01 A7. MaxData is not
    // checked, and a length that does not fit the length bytes is cut off, so callers keep the
    // data short enough.
    Bytes Frame(const Bytes& data) const
    {
        Bytes f = Marker;
        f.push_back(static_cast<uint8_t>(data.size()));
        if (LengthBytes == 2) f.push_back(static_cast<uint8_t>(data.size() >> 8));
        f.insert(f.end(), data.begin(), data.end());
        if (Trailer) f.push_back(static_cast<uint8_t>(std::accumulate(f.begin(), f.end(), 0u)));
        return f;
    }
};

class TTestFramer : public TVfcParserMhdf {
public:
    TTestFramer(const TFrameSpec& spec, TPacketHandler onPacket, TGarbageHandler onGarbage)
        : TVfcParserMhdf(onPacket, onGarbage), FSpec(spec) {}

    // Counts the headers examined, which shows how many candidates were tried even when no handler
    // is set.
    int HeaderChecks = 0;

protected:
    void GetMarker(std::vector<uint8_t>& buffer, size_t& length) const override
    {
        std::copy(FSpec.Marker.begin(), FSpec.Marker.end(), buffer.begin());
        length = FSpec.Marker.size();
    }
    size_t GetHeaderSize() const override { return FSpec.HeaderSize(); }
    size_t GetTrailerSize() const override { return FSpec.Trailer; }
    size_t GetMaxDataSize() const override { return FSpec.MaxData; }
    bool CheckPacket(const uint8_t* buffer, size_t length) override
    {
        return FSpec.SumMatches(buffer, length);
    }
    // Accepts every header, so that rejecting an oversize length is left to the base class.
    bool CheckHeader(const uint8_t* buffer, size_t length, size_t& dataLength) override
    {
        ++HeaderChecks;
        EXPECT_EQ(length, FSpec.HeaderSize());
        dataLength = FSpec.DataLength(buffer);
        return true;
    }

private:
    TFrameSpec FSpec;
};

struct TPacketRecorder {
    std::vector<Bytes> Frames;
    std::vector<Bytes> GarbageCalls;
    // The frame is recorded before the throw, so a second delivery after the failure would show up
    // in Frames.
    bool ThrowOnPacket = false;

    void OnPacket(TVfcParserMhdf*, const uint8_t* p, size_t n)
    {
        // The bytes are valid only during the call, hence the copy.
        Frames.emplace_back(p, p + n);
        if (ThrowOnPacket) throw std::runtime_error("handler failed");
    }
    void OnGarbage(TVfcParserMhdf*, const uint8_t* p, size_t n) { GarbageCalls.emplace_back(p, p + n); }

    // Joins the calls, since their number changes with the cutting while the byte sequence must
    // not.
    Bytes Garbage() const
    {
        Bytes all;
        for (const auto& g : GarbageCalls) all.insert(all.end(), g.begin(), g.end());
        return all;
    }
};

// The framer's handlers hold the address of Rec, so both live together in one object, and Rec is
// declared first to outlive the framer.
struct TFixture {
    explicit TFixture(const TFrameSpec& spec = {})
        : Spec(spec),
          Framer(spec, TVfcParserMhdf::TPacketHandler::Bind<&TPacketRecorder::OnPacket>(&Rec),
                 TVfcParserMhdf::TGarbageHandler::Bind<&TPacketRecorder::OnGarbage>(&Rec)) {}

    void Feed(const Bytes& b) { Framer.Feed(b.data(), b.size()); }
    // Feeds in pieces of `piece` bytes (0 = all at once).
    void FeedInPieces(const Bytes& b, size_t piece)
    {
        // A step of 0 would never advance the loop. With empty input the step stays 0, but the
        // loop does not run.
        if (piece == 0) piece = b.size();
        for (size_t at = 0; at < b.size(); at += piece)
            Framer.Feed(b.data() + at, std::min(piece, b.size() - at));
    }

    TFrameSpec Spec;
    TPacketRecorder Rec;
    TTestFramer Framer;
};

// What a frame-by-frame reading of the whole stream gives: at each position a
// good frame is taken whole, a candidate proven bad costs exactly one byte,
// and an undecided candidate at the end stays pending.
struct TReference {
    std::vector<Bytes> Frames;
    Bytes Garbage;
};

// Frames and garbage come out in stream order. Since a verdict looks only at the bytes from pos
// onwards, the result cannot depend on feeding.
TReference ReadReference(const TFrameSpec& spec, const Bytes& s)
{
    TReference r;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t left = s.size() - pos;
        int verdict = 1; // 1 good, 0 bad, -1 undecided
        size_t length = 0;
        // Near the end only part of the marker may be there; a matching part leaves the candidate
        // undecided rather than bad.
        size_t m = std::min(left, spec.Marker.size());
        if (!std::equal(spec.Marker.begin(), spec.Marker.begin() + static_cast<ptrdiff_t>(m), s.begin() + static_cast<ptrdiff_t>(pos)))
            verdict = 0;
        else if (left < spec.HeaderSize())
            verdict = -1;
        else {
            size_t dl = spec.DataLength(&s[pos]);
            length = spec.HeaderSize() + dl + spec.Trailer;
            // An oversize length is bad even if the stream ends before its data, matching the
            // parser's rejection right after the header.
            if (dl > spec.MaxData) verdict = 0;
            else if (left < length) verdict = -1;
            else verdict = spec.SumMatches(&s[pos], length) ? 1 : 0;
        }
        if (verdict < 0) break;
        if (verdict == 1) {
            r.Frames.emplace_back(s.begin() + static_cast<ptrdiff_t>(pos), s.begin() + static_cast<ptrdiff_t>(pos + length));
            pos += length;
        } else {
            r.Garbage.push_back(s[pos++]);
        }
    }
    return r;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(TVfcParserMhdf, NoiseBeforeFrameReachesGarbageHandlerInOneCall)
{
    TFixture f;
    Bytes frame = f.Spec.Frame({0x11, 0x22, 0x33});
    // None of the five noise bytes is the marker A5, so the search skips them in one step and
    // reports them together.
    f.Feed(Concat({{0x01, 0x02, 0x03, 0x04, 0x05}, frame}));
    ASSERT_EQ(f.Rec.GarbageCalls.size(), 1u);
    EXPECT_EQ(f.Rec.GarbageCalls[0], (Bytes{0x01, 0x02, 0x03, 0x04, 0x05}));
    ASSERT_EQ(f.Rec.Frames.size(), 1u);
    EXPECT_EQ(f.Rec.Frames[0], frame);
}

TEST(TVfcParserMhdf, FrameSplitOverAnyNumberOfFeedsIsDeliveredOnce)
{
    // The second spec has a three-byte marker and two length bytes, so the small pieces also cut
    // inside the marker and between the length bytes.
    for (const TFrameSpec& spec : {TFrameSpec{}, TFrameSpec{{0x55, 0xAA, 0x7E}, 2, 1, 300}}) {
        Bytes frame = spec.Frame({0x10, 0x20, 0x30, 0x40, 0x50, 0x60});
        for (size_t piece : {1, 2, 3, 5, 0}) {
            TFixture f(spec);
            f.FeedInPieces(frame, piece);
            ASSERT_EQ(f.Rec.Frames.size(), 1u) << "piece " << piece;
            EXPECT_EQ(f.Rec.Frames[0], frame);
            EXPECT_TRUE(f.Rec.GarbageCalls.empty());
            // Nothing is left over to be delivered a second time.
            f.Feed({0x00});
            EXPECT_EQ(f.Rec.Frames.size(), 1u);
        }
    }
}

TEST(TVfcParserMhdf, OversizeHeaderIsDroppedByteByByteAndFrameInsideIsFound)
{
    TFrameSpec spec;
    spec.LengthBytes = 2; // header A5 lo hi, at most 8 data bytes
    TFixture f(spec);
    Bytes inner = spec.Frame({0x01, 0x02, 0x03});
    // The first header reads A5 A5 03: 0x03A5 bytes, far above the maximum.
    Bytes stream = Concat({{0xA5}, inner});
    f.Feed(stream);
    ASSERT_EQ(f.Rec.Frames.size(), 1u);
    EXPECT_EQ(f.Rec.Frames[0], inner);
    ASSERT_EQ(f.Rec.GarbageCalls.size(), 1u);
    EXPECT_EQ(f.Rec.GarbageCalls[0], (Bytes{0xA5}));

    // A header of the maximum announces nothing out of range and is taken.
    TFixture g(spec);
    // Eight data bytes equal the limit exactly; only a length above it is rejected.
    Bytes largest = spec.Frame(Bytes(8, 0x44));
    g.Feed(largest);
    ASSERT_EQ(g.Rec.Frames.size(), 1u);
}

// Streams of several frames and faults: the framer, however the stream is cut,
// agrees with the frame-by-frame reading of it.
TEST(TVfcParserMhdf, StreamsAgreeWithFrameByFrameReadingHoweverCut)
{
    TFrameSpec one;
    TFrameSpec two{{0x55, 0xAA}, 2, 1, 64};
    TFrameSpec bare{{0x7E}, 1, 0, 4};
    Bytes a = one.Frame({0x01, 0x02});
    Bytes b = one.Frame({0x03});
    Bytes bad = a;
    // Inverting the sum guarantees a mismatch, whatever its value was.
    bad.back() ^= 0xFF;
    Bytes hidden = one.Frame({0x09, 0x08});
    // A frame whose data holds a complete frame: when the outer one fails its
    // check, the inner one is still found.
    Bytes outer = one.Frame(Concat({{0x00}, hidden}));
    outer.back() ^= 0x01;

    // In the truncated case A5 02 01 02 is followed by A5 01 03 A9. The second frame's A5 is first
    // taken as the missing sum, which should be AA; after the failure the re-scan must give that
    // byte back as a marker, or the good frame would be lost.
    struct TCase {
        const char* Name;
        TFrameSpec Spec;
        Bytes Stream;
        size_t ExpectedFrames;
    } cases[] = {
        {"two frames back to back", one, Concat({a, b}), 2},
        {"bad frame costs only its first byte", one, Concat({bad, b}), 1},
        {"frame inside a failed frame", one, outer, 1},
        {"marker run before a frame", one, Concat({Bytes(5, 0xA5), a}), 1},
        {"truncated frame then a good one", one, Concat({Bytes(a.begin(), a.end() - 1), b}), 1},
        {"two-byte marker broken after its first byte", two, Concat({{0x55, 0x55}, two.Frame({0x01})}), 1},
        {"two-byte marker inside noise", two, Concat({{0xAA, 0x55, 0x00, 0x55}, two.Frame({0x55, 0xAA}), two.Frame({})}), 2},
        {"frames without data or trailer", bare, Concat({{0x7E, 0x00}, {0x7E, 0x09}, {0x7E, 0x00}}), 2},
    };
    for (const auto& c : cases) {
        TReference ref = ReadReference(c.Spec, c.Stream);
        // The count worked out by hand checks the reference itself; without it, two readings that
        // both miss a frame would still agree.
        ASSERT_EQ(ref.Frames.size(), c.ExpectedFrames) << c.Name;
        for (size_t piece : {0, 1, 2, 3, 7}) {
            TFixture f(c.Spec);
            f.FeedInPieces(c.Stream, piece);
            EXPECT_EQ(f.Rec.Frames, ref.Frames) << c.Name << ", piece " << piece;
            EXPECT_EQ(f.Rec.Garbage(), ref.Garbage) << c.Name << ", piece " << piece;
        }
    }
}

TEST(TVfcParserMhdf, FrameWithNothingAfterItsHeaderIsDeliveredAtOnce)
{
    // With no trailer and a length of 0 the frame ends with its header. No further byte is fed, so
    // a parser that waited for one would deliver nothing.
    TFixture f(TFrameSpec{{0x7E}, 1, 0, 4});
    f.Feed({0x7E, 0x00});
    ASSERT_EQ(f.Rec.Frames.size(), 1u);
    EXPECT_EQ(f.Rec.Frames[0], (Bytes{0x7E, 0x00}));
}

TEST(TVfcParserMhdf, NestedFailedFramesAreRescannedWithoutLosingTheInnermost)
{
    // Candidates at every even position, each announcing fewer bytes than the
    // one before so that it ends inside it; all but the innermost fail their
    // check. Re-scanning nests once per level.
    TFrameSpec spec{{0xA5}, 2, 1, 4000};
    // Candidate k starts at 3k and announces 2600 - 4k bytes, which puts its trailer at 2603 - k.
    // The innermost, k = 600, starts at 1800 with 200 data bytes and its trailer at 2003.
    const size_t levels = 600;
    const size_t outerLength = 4 * levels + 200;
    Bytes s(3 + outerLength + 1, 0x00);
    for (size_t k = 0; k <= levels; ++k) {
        size_t len = outerLength - 4 * k; // ends one byte before the previous candidate
        s[3 * k] = 0xA5;
        s[3 * k + 1] = static_cast<uint8_t>(len);
        s[3 * k + 2] = static_cast<uint8_t>(len >> 8);
    }
    const auto innerAt = static_cast<ptrdiff_t>(3 * levels);
    const auto innerEnd = innerAt + 3 + static_cast<ptrdiff_t>(outerLength - 4 * levels);
    // The innermost sum must be written before the outer ones, because it is part of the data they
    // add up.
    s[static_cast<size_t>(innerEnd)] = static_cast<uint8_t>(std::accumulate(s.begin() + innerAt, s.begin() + innerEnd, 0u));
    Bytes inner(s.begin() + innerAt, s.begin() + innerEnd + 1);
    // Spoil every outer sum, innermost first: each trailer is data of the
    // candidates around it only.
    for (size_t k = levels; k-- > 0;) {
        const auto at = static_cast<ptrdiff_t>(3 * k);
        const auto trailer = static_cast<ptrdiff_t>(outerLength + 3 - k);
        // Adding 1 to the right sum makes the check fail for certain, also when the value wraps at
        // 256.
        s[static_cast<size_t>(trailer)] = static_cast<uint8_t>(std::accumulate(s.begin() + at, s.begin() + trailer, 0u) + 1);
    }

    TReference ref = ReadReference(spec, s);
    ASSERT_EQ(ref.Frames, (std::vector<Bytes>{inner}));
    // The outermost candidate spans the whole stream, so it fails only on the last byte. Even with
    // one-byte pieces, all the nested re-scanning then happens within that final Feed.
    for (size_t piece : {0, 1, 1000}) {
        TFixture f(spec);
        f.FeedInPieces(s, piece);
        EXPECT_EQ(f.Rec.Frames, ref.Frames) << "piece " << piece;
        EXPECT_EQ(f.Rec.Garbage(), ref.Garbage) << "piece " << piece;
    }
}

TEST(TVfcParserMhdf, RandomStreamsAgreeWithFrameByFrameReading)
{
    // The fixed seed repeats the same streams on each run, so a reported round can be reproduced.
    std::mt19937 rng(7);
    TFrameSpec specs[] = {TFrameSpec{}, TFrameSpec{{0x55, 0xAA}, 2, 1, 2500}, TFrameSpec{{0x7E}, 1, 0, 3}};
    for (const TFrameSpec& spec : specs) {
        for (int round = 0; round < 20; ++round) {
            // Good frames, marker bytes and noise mixed, so that false starts abound.
            Bytes s;
            while (s.size() < 4000) {
                switch (rng() % 4) {
                case 0: {
                    // The + 1 makes the largest size possible as well as 0. The cap of 600 keeps a
                    // single frame from filling most of the stream under the 2500-byte spec.
                    Bytes data(rng() % (std::min<size_t>(spec.MaxData, 600) + 1));
                    // At least about a quarter of the data bytes equal the first marker byte,
                    // giving false starts inside frames.
                    for (auto& d : data) d = static_cast<uint8_t>(rng() % 4 == 0 ? spec.Marker[0] : rng());
                    Bytes fr = spec.Frame(data);
                    // One flipped bit may hit the marker, length, data or sum. Without a trailer a
                    // changed data byte goes unnoticed and the frame still counts, so the expected
                    // result comes from the reference and not from the list of frames built here.
                    if (rng() % 3 == 0) fr[rng() % fr.size()] ^= 0x10;
                    s.insert(s.end(), fr.begin(), fr.end());
                    break;
                }
                case 1: s.insert(s.end(), spec.Marker.begin(), spec.Marker.end()); break;
                default: s.push_back(static_cast<uint8_t>(rng())); break;
                }
            }
            TReference ref = ReadReference(spec, s);
            TFixture f(spec);
            for (size_t at = 0; at < s.size();) {
                // Pieces of 1 to 700 bytes may end inside a frame or span many; the last is capped
                // at what is left.
                size_t n = std::min<size_t>(1 + rng() % 700, s.size() - at);
                f.Framer.Feed(s.data() + at, n);
                at += n;
            }
            ASSERT_EQ(f.Rec.Frames, ref.Frames) << "round " << round;
            ASSERT_EQ(f.Rec.Garbage(), ref.Garbage) << "round " << round;
        }
    }
}

TEST(TVfcParserMhdf, RaisingHandlerNeitherRepeatsNorBlocksFrames)
{
    TFixture f;
    Bytes a = f.Spec.Frame({0x01});
    Bytes b = f.Spec.Frame({0x02});
    f.Rec.ThrowOnPacket = true;
    // The exception must pass through Feed to the caller. Feed clears its feeding mark on the way
    // out; if it stayed set, the next Feed would fail its assertion.
    EXPECT_THROW(f.Feed(a), std::runtime_error);
    f.Rec.ThrowOnPacket = false;
    f.Feed(b);
    EXPECT_EQ(f.Rec.Frames, (std::vector<Bytes>{a, b}));
}

TEST(TVfcParserMhdf, ResetDropsPartFrameAndHandlersAreOptional)
{
    TFixture f;
    Bytes a = f.Spec.Frame({0x01, 0x02});
    // Three of the five bytes leave the parser inside the data. Without the Reset, the next A5
    // would be read as the second data byte.
    f.Feed(Bytes(a.begin(), a.begin() + 3));
    f.Framer.Reset();
    f.Feed(a);
    EXPECT_EQ(f.Rec.Frames, (std::vector<Bytes>{a}));
    // Reset drops the part frame without reporting it, so its three bytes must not appear as
    // garbage.
    EXPECT_TRUE(f.Rec.GarbageCalls.empty());

    TTestFramer silent(f.Spec, {}, {});
    Bytes noisy = Concat({{0x01, 0xA5, 0xFF}, a});
    silent.Feed(noisy.data(), noisy.size());
    // An empty input returns before the pointer is checked, so null is allowed with length 0.
    silent.Feed(nullptr, 0);
    // The first check sees A5 FF, whose length of 255 exceeds 8; the second sees A5 02 of the good
    // frame. Both are examined although no handler is set.
    EXPECT_EQ(silent.HeaderChecks, 2);
}

TEST(TVfcParserMhdf, ReentrantFeedFromHandlerIsAnAssertion)
{
    struct TReentrant {
        // The outer Feed is still running here, so the nested call raises before it touches the
        // buffer that p points into. The exception then leaves through the outer Feed.
        void OnPacket(TVfcParserMhdf* sender, const uint8_t* p, size_t n) { sender->Feed(p, n); }
    } reentrant;
    TFrameSpec spec;
    TTestFramer framer(spec, TVfcParserMhdf::TPacketHandler::Bind<&TReentrant::OnPacket>(&reentrant), {});
    Bytes a = spec.Frame({0x01});
    EXPECT_THROW(framer.Feed(a.data(), a.size()), EAssertionFailed);
}

} // namespace
} // namespace Vek
