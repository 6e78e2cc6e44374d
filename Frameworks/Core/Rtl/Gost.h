#pragma once
#include "Frameworks/Core/Rtl/ClassInfo.h"

#include <array>
#include <cstdint>

namespace Vek {

// 256-bit key: eight 32-bit words K0..K7, each little-endian.
using TVfcGostKey = std::array<uint8_t, 32>;
// Eight rows of sixteen 4-bit values; row r substitutes bits 4r..4r+3 of the
// round sum (row 0 the least significant group).
using TVfcGostSBoxes = std::array<std::array<uint8_t, 16>, 8>;
// Initialisation vector for the feedback mode, laid out like a data block.
using TVfcGostIv = std::array<uint8_t, 8>;

// The block cipher GOST 28147-89 in electronic-codebook and cipher-feedback
// ("gamma with feedback") mode, working in place. Callers supply the key and
// S-boxes; the object keeps only the round keys and expanded tables, and is
// read-only after construction, so one instance may serve several threads.
class TVfcGost : public TObject {
    VEK_CLASS_IN(TVfcGost, TObject, "Vek.Core.Rtl.Gost")
public:
    TVfcGost(const TVfcGostKey& key, const TVfcGostSBoxes& sboxes);

    // Count must be a multiple of 8 (assertion); nothing is processed otherwise.
    void EncryptEcb(void* data, uint32_t count) const;
    void DecryptEcb(void* data, uint32_t count) const;

    // Any count. Each call starts from the given vector and keeps no feedback
    // state, so two calls on the halves of a buffer differ from one on the whole.
    void EncryptCfb(void* data, uint32_t count, TVfcGostIv iv) const;
    void DecryptCfb(void* data, uint32_t count, TVfcGostIv iv) const;

    // The 32-round transformation of one block (N1 in bytes 0-3, N2 in 4-7)
    // with one of the two round-key orders.
    void CipherBlock(uint8_t* block, const uint32_t* keys) const noexcept;
    const uint32_t* GetEncryptKeys() const noexcept { return EncryptKeys; }
    const uint32_t* GetDecryptKeys() const noexcept { return DecryptKeys; }

private:
    uint32_t F(uint32_t x) const noexcept;
    void Transform(uint32_t& n1, uint32_t& n2, const uint32_t* keys) const noexcept;

    uint32_t DecryptKeys[32];
    uint32_t EncryptKeys[32];
    // Table i substitutes byte i of the round sum (two 4-bit groups per
    // lookup) and rotates the result by 11.
    uint32_t Tables[4][256];
};

} // namespace Vek
