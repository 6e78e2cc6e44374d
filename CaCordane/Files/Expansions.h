#pragma once
// Cordane file blocks of the devices on the panel's bus and radio channel:
// the seven kinds of expansion module, radio sensors, remote controls and the
// action of each remote-control key.
#include "CaCordane/Files/Files.h"

namespace Vek {

class TVfhCordaneExpansion;
class TVfhCordaneExpansionJorral;
class TVfhCordaneExpansionLormand;
class TVfhCordaneExpansionMirvane;
class TVfhCordaneExpansionKalvet;
class TVfhCordaneExpansionIstrin;
class TVfhCordaneExpansionNorvath;
class TVfhCordaneExpansionPardel;

#define VFH_CORDANE_FILES_EXPANSIONS "Vek.Hardware.CaCordane.Files.Expansions"

// The modules of one class: replaced by the file's. A record is the module's
// Id and serial text, then the fields of its class.
class TVfhCaCordaneFileBlockExtensions : public TVfhCaFileBlockCycleWithReplace {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockExtensions, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

    virtual const ClassInfo& GetExpansionClass() const = 0;
    // The module type code of that class; the records do not hold it.
    virtual std::uint16_t GetModuleType() const = 0;
    // The fields after Id and serial.
    virtual TVfhCaFileFields GetExpansionFields() const { return {}; }

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    // A new module of the class for the panel, stored, with its defaults.
    virtual TVfhCordaneExpansion* CreateExpansion(std::int32_t id) = 0;
    // The largest number a module of the class has.
    virtual std::int32_t GetMaxModuleId() const = 0;
    // Reads the fields that follow Id and serial.
    virtual void ReadExpansionFields(TVfhCordaneExpansion* expansion, const TVfhCaFileBytes& bytes,
                                     size_t& position);
};

// The class-bound part of each module block.
template <class T>
class TVfhCaCordaneFileBlockExtensionsOf : public TVfhCaCordaneFileBlockExtensions {
public:
    using TVfhCaCordaneFileBlockExtensions::TVfhCaCordaneFileBlockExtensions;
    const ClassInfo& GetExpansionClass() const override;
    std::uint16_t GetModuleType() const override;

protected:
    TVfhCordaneExpansion* CreateExpansion(std::int32_t id) override;
    std::int32_t GetMaxModuleId() const override;
};

class TVfhCaCordaneFileBlockExtensionsJorral3 : public TVfhCaCordaneFileBlockExtensionsOf<TVfhCordaneExpansionJorral> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockExtensionsJorral3, TVfhCaCordaneFileBlockExtensions,
                 VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaCordaneFileBlockExtensionsOf::TVfhCaCordaneFileBlockExtensionsOf;
    TVfhCaFileFields GetExpansionFields() const override;

protected:
    void ReadExpansionFields(TVfhCordaneExpansion* expansion, const TVfhCaFileBytes& bytes,
                             size_t& position) override;
};

class TVfhCaCordaneFileBlockExtensionsLormand2
    : public TVfhCaCordaneFileBlockExtensionsOf<TVfhCordaneExpansionLormand> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockExtensionsLormand2, TVfhCaCordaneFileBlockExtensions,
                 VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaCordaneFileBlockExtensionsOf::TVfhCaCordaneFileBlockExtensionsOf;
};

class TVfhCaCordaneFileBlockExtensionsMirvane2
    : public TVfhCaCordaneFileBlockExtensionsOf<TVfhCordaneExpansionMirvane> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockExtensionsMirvane2, TVfhCaCordaneFileBlockExtensions,
                 VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaCordaneFileBlockExtensionsOf::TVfhCaCordaneFileBlockExtensionsOf;
};

class TVfhCaCordaneFileBlockExtensionsKalvet3 : public TVfhCaCordaneFileBlockExtensionsOf<TVfhCordaneExpansionKalvet> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockExtensionsKalvet3, TVfhCaCordaneFileBlockExtensions,
                 VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaCordaneFileBlockExtensionsOf::TVfhCaCordaneFileBlockExtensionsOf;
    TVfhCaFileFields GetExpansionFields() const override;
};

class TVfhCaCordaneFileBlockExtensionsIstrin2 : public TVfhCaCordaneFileBlockExtensionsOf<TVfhCordaneExpansionIstrin> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockExtensionsIstrin2, TVfhCaCordaneFileBlockExtensions,
                 VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaCordaneFileBlockExtensionsOf::TVfhCaCordaneFileBlockExtensionsOf;
    TVfhCaFileFields GetExpansionFields() const override;

protected:
    void ReadExpansionFields(TVfhCordaneExpansion* expansion, const TVfhCaFileBytes& bytes,
                             size_t& position) override;
};

// GSM/GPRS modules; each record also carries the panel's GSM test period and
// event-delivery settings, which only the built-in module's record sets.
class TVfhCaCordaneFileBlockExtensionsNorvath
    : public TVfhCaCordaneFileBlockExtensionsOf<TVfhCordaneExpansionNorvath> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockExtensionsNorvath, TVfhCaCordaneFileBlockExtensions,
                 VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaCordaneFileBlockExtensionsOf::TVfhCaCordaneFileBlockExtensionsOf;
    TVfhCaFileFields GetExpansionFields() const override;

protected:
    void ReadExpansionFields(TVfhCordaneExpansion* expansion, const TVfhCaFileBytes& bytes,
                             size_t& position) override;
};

// Version 2 adds the heartbeat settings.
class TVfhCaCordaneFileBlockExtensionsNorvath2 : public TVfhCaCordaneFileBlockExtensionsNorvath {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockExtensionsNorvath2, TVfhCaCordaneFileBlockExtensionsNorvath,
                 VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaCordaneFileBlockExtensionsNorvath::TVfhCaCordaneFileBlockExtensionsNorvath;
    TVfhCaFileFields GetExpansionFields() const override;
};

// Version 3 adds the internet protocol.
class TVfhCaCordaneFileBlockExtensionsNorvath3 : public TVfhCaCordaneFileBlockExtensionsNorvath2 {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockExtensionsNorvath3, TVfhCaCordaneFileBlockExtensionsNorvath2,
                 VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaCordaneFileBlockExtensionsNorvath2::TVfhCaCordaneFileBlockExtensionsNorvath2;
    TVfhCaFileFields GetExpansionFields() const override;
};

class TVfhCaCordaneFileBlockExtensionsPardel2 : public TVfhCaCordaneFileBlockExtensionsOf<TVfhCordaneExpansionPardel> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockExtensionsPardel2, TVfhCaCordaneFileBlockExtensions,
                 VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaCordaneFileBlockExtensionsOf::TVfhCaCordaneFileBlockExtensionsOf;
};

// Radio sensors, replaced by the file's.
class TVfhCaCordaneFileBlockSensors : public TVfhCaFileBlockCycleWithReplace {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockSensors, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
};

// Remote controls, replaced by the file's (each with its four keys).
class TVfhCaCordaneFileBlockRemoteControls : public TVfhCaFileBlockCycleWithReplace {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockRemoteControls, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
};

// The action and target of each remote-control key.
class TVfhCaCordaneFileBlockRemoteControlKeys : public TVfhCaFileBlockCycle {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockRemoteControlKeys, TVfhCaFileBlockCycle, VFH_CORDANE_FILES_EXPANSIONS)
public:
    using TVfhCaFileBlockCycle::TVfhCaFileBlockCycle;

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
};

#undef VFH_CORDANE_FILES_EXPANSIONS

} // namespace Vek
