#pragma once
// Cordane file blocks of the settings of the panel's outputs (those of the
// panel and of its output expanders) and of their reactions to trouble kinds,
// groups and zones. Outputs are never created or deleted here: they come with
// the panel and its modules.
#include "CaCordane/Files/Files.h"

namespace Vek {

class TVfhCordaneOutputReactionGroup;
class TVfhCordaneOutputReactionTrouble;
class TVfhCordaneOutputReactionZone;

#define VFH_CORDANE_FILES_OUTPUTS "Vek.Hardware.CaCordane.Files.Outputs"

// The reaction type codes and the trouble codes of the files.
const TVfhCaFileCodeTable& VfhCordaneReactionTypeCodes();
const TVfhCaFileCodeTable& VfhCordaneTroubleCodes();

// Reaction type, the kinds of its three lists and name; an output the panel
// and its modules do not have refuses the file.
class TVfhCaCordaneFileBlockOutputs2 : public TVfhCaFileBlockCycle {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockOutputs2, TVfhCaFileBlockCycle, VFH_CORDANE_FILES_OUTPUTS)
public:
    using TVfhCaFileBlockCycle::TVfhCaFileBlockCycle;

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
};

// Duration, inversion, signal type and user editing of the outputs that are
// not status outputs.
class TVfhCaCordaneFileBlockOutputParametersCustom : public TVfhCaFileBlockCycle {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockOutputParametersCustom, TVfhCaFileBlockCycle, VFH_CORDANE_FILES_OUTPUTS)
public:
    using TVfhCaFileBlockCycle::TVfhCaFileBlockCycle;

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
};

// The reaction links of one class (output and target), replaced by the
// file's. A record whose output or target the panel does not have is dropped.
class TVfhCaCordaneFileBlockOutputReactionTroubles2
    : public TVfhCaFileBlockLinksFrom<TVfhCaFileBlockCycleWithReplace, TVfhCordaneOutputReactionTrouble,
                                      TVfhCordaneOutput> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockOutputReactionTroubles2, TVfhCaFileBlockCycleWithReplace,
                 VFH_CORDANE_FILES_OUTPUTS)
public:
    using TVfhCaFileBlockLinksFrom::TVfhCaFileBlockLinksFrom;

protected:
    TVfhCaFileFields GetLinkFields() const override;
    bool HasFrom(TVfhCordaneOutput* output) const override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
};

class TVfhCaCordaneFileBlockOutputReactionGroups
    : public TVfhCaCordaneFileBlockLinks<TVfhCaFileBlockCycleWithReplace, TVfhCordaneOutputReactionGroup,
                                         TVfhCordaneOutput, TVfhCordaneGroup> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockOutputReactionGroups, TVfhCaFileBlockCycleWithReplace,
                 VFH_CORDANE_FILES_OUTPUTS)
public:
    using TVfhCaCordaneFileBlockLinks::TVfhCaCordaneFileBlockLinks;

protected:
    TVfhCaFileFields GetLinkFields() const override;
};

class TVfhCaCordaneFileBlockOutputReactionZones
    : public TVfhCaCordaneFileBlockLinks<TVfhCaFileBlockCycleWithReplace, TVfhCordaneOutputReactionZone,
                                         TVfhCordaneOutput, TVfhCordaneZone> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockOutputReactionZones, TVfhCaFileBlockCycleWithReplace,
                 VFH_CORDANE_FILES_OUTPUTS)
public:
    using TVfhCaCordaneFileBlockLinks::TVfhCaCordaneFileBlockLinks;

protected:
    TVfhCaFileFields GetLinkFields() const override;
};

#undef VFH_CORDANE_FILES_OUTPUTS

} // namespace Vek
