#pragma once
// Configuration files of the Carvex receiver (device type 37) and its Vossic
// variant (261): the accounts (block 1, versions 1 to 4) and the receiver's
// settings (block 2, versions 1 to 5; version 4 extends version 2, not 3, and
// version 5 holds all of 3 and 4 and what none of them held).
//
// An accounts record says nothing of its kind: the reader takes a record for
// an additional account when a main account read before it has the same
// identity (serial, or both phone numbers when it has none). So the writer
// refuses a store whose main accounts share an identity rather than write a
// file that reads back as something else.
#include "Application/Files/Records.h"

#include <array>
#include <map>
#include <utility>

namespace Vek {

class TVfhCarvex;
class TVfhCarvexAccountSystem;

#define VFH_CARVEX_FILES "Vek.Hardware.CaCarvex.Files"

class TVfhCaCarvexFileBlockAccounts : public TVfhCaFileBlockCycleWithReplace {
    VEK_CLASS_IN(TVfhCaCarvexFileBlockAccounts, TVfhCaFileBlockCycleWithReplace, VFH_CARVEX_FILES)
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void WriteBody(TVfhCaFileBytes& buffer, size_t& position) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
    // The main account the last record created; nil when it added an
    // additional account. Later versions read their fields only for it.
    TVfhCarvexAccountSystem* FReadMain = nullptr;

public:
    // The main accounts of a block by identity, the first of each.
    class TIdentities {
    public:
        // The main account the identity belongs to (nil: none yet).
        TVfhCarvexAccountSystem* Find(const std::array<std::uint8_t, 6>& serial, const std::string& phone1,
                                      const std::string& phone2) const;
        void Add(TVfhCarvexAccountSystem* main);

    private:
        std::map<std::array<std::uint8_t, 6>, TVfhCarvexAccountSystem*> FBySerial;
        std::map<std::pair<std::string, std::string>, TVfhCarvexAccountSystem*> FByPhones;
    };

private:
    // The main accounts read so far (the block deleted the older ones first).
    TIdentities FRead;
};

// Appends the description of main accounts.
class TVfhCaCarvexFileBlockAccounts2 : public TVfhCaCarvexFileBlockAccounts {
    VEK_CLASS_IN(TVfhCaCarvexFileBlockAccounts2, TVfhCaCarvexFileBlockAccounts, VFH_CARVEX_FILES)
public:
    using TVfhCaCarvexFileBlockAccounts::TVfhCaCarvexFileBlockAccounts;

protected:
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
};

// Appends the serial the panel reported, of main accounts.
class TVfhCaCarvexFileBlockAccounts3 : public TVfhCaCarvexFileBlockAccounts2 {
    VEK_CLASS_IN(TVfhCaCarvexFileBlockAccounts3, TVfhCaCarvexFileBlockAccounts2, VFH_CARVEX_FILES)
public:
    using TVfhCaCarvexFileBlockAccounts2::TVfhCaCarvexFileBlockAccounts2;

protected:
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
};

// Version 3 and, of main accounts, the serial and the reported serial as
// the texts the account holds: the six bytes of the older versions cannot
// tell an empty serial from one of six 0xFF bytes, nor keep the case of
// what was typed.
class TVfhCaCarvexFileBlockAccounts4 : public TVfhCaCarvexFileBlockAccounts3 {
    VEK_CLASS_IN(TVfhCaCarvexFileBlockAccounts4, TVfhCaCarvexFileBlockAccounts3, VFH_CARVEX_FILES)
public:
    using TVfhCaCarvexFileBlockAccounts3::TVfhCaCarvexFileBlockAccounts3;

protected:
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
};

class TVfhCaCarvexFileBlockDeviceSettings : public TVfhCaFileBlock {
    VEK_CLASS_IN(TVfhCaCarvexFileBlockDeviceSettings, TVfhCaFileBlock, VFH_CARVEX_FILES)
public:
    using TVfhCaFileBlock::TVfhCaFileBlock;

protected:
    void WriteBody(TVfhCaFileBytes& buffer, size_t& position) override;
    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length) override;
    // The fields after those of version 1.
    virtual TVfhCaFileFields GetAppended() const { return {}; }
    TVfhCarvex& Receiver() const;
};

// Appends the Ethernet heartbeat mode.
class TVfhCaCarvexFileBlockDeviceSettings2 : public TVfhCaCarvexFileBlockDeviceSettings {
    VEK_CLASS_IN(TVfhCaCarvexFileBlockDeviceSettings2, TVfhCaCarvexFileBlockDeviceSettings, VFH_CARVEX_FILES)
public:
    using TVfhCaCarvexFileBlockDeviceSettings::TVfhCaCarvexFileBlockDeviceSettings;

protected:
    TVfhCaFileFields GetAppended() const override;
};

// Version 2 and the two servers as numbers.
class TVfhCaCarvexFileBlockDeviceSettings3 : public TVfhCaCarvexFileBlockDeviceSettings2 {
    VEK_CLASS_IN(TVfhCaCarvexFileBlockDeviceSettings3, TVfhCaCarvexFileBlockDeviceSettings2, VFH_CARVEX_FILES)
public:
    using TVfhCaCarvexFileBlockDeviceSettings2::TVfhCaCarvexFileBlockDeviceSettings2;

protected:
    TVfhCaFileFields GetAppended() const override;
};

// Version 2 and the Ethernet heartbeat pass-through.
class TVfhCaCarvexFileBlockDeviceSettings4 : public TVfhCaCarvexFileBlockDeviceSettings2 {
    VEK_CLASS_IN(TVfhCaCarvexFileBlockDeviceSettings4, TVfhCaCarvexFileBlockDeviceSettings2, VFH_CARVEX_FILES)
public:
    using TVfhCaCarvexFileBlockDeviceSettings2::TVfhCaCarvexFileBlockDeviceSettings2;

protected:
    TVfhCaFileFields GetAppended() const override;
};

// Version 4, the two servers as numbers, and what the older versions lose:
// the receiver's own account, both bridge accounts whatever the bridge mode
// (the first field holds only the active one's), the description and the
// captions of the receiver's items.
class TVfhCaCarvexFileBlockDeviceSettings5 : public TVfhCaCarvexFileBlockDeviceSettings4 {
    VEK_CLASS_IN(TVfhCaCarvexFileBlockDeviceSettings5, TVfhCaCarvexFileBlockDeviceSettings4, VFH_CARVEX_FILES)
public:
    using TVfhCaCarvexFileBlockDeviceSettings4::TVfhCaCarvexFileBlockDeviceSettings4;

protected:
    TVfhCaFileFields GetAppended() const override;
};

#undef VFH_CARVEX_FILES

// Dotted text of an address as the receivers keep it, and back; the parser
// refuses anything but four decimal parts 0 to 255, and 255.255.255.255.
std::string VfhCarvexIPv4Text(std::int32_t address);
bool VfhCarvexParseIPv4(std::string_view text, std::int32_t& address);

// The blocks of the Carvex receiver (type 37) and of the Vossic (261), in the
// order their files are written from. Later calls do nothing.
void RegisterCarvexFileBlocks();
void RegisterVossicFileBlocks();

} // namespace Vek
