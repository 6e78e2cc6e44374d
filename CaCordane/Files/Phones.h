#pragma once
// Cordane file blocks of the panel's four lists of phone numbers, over the
// shapes the panel families share. A record of the first form of each block
// holds no number: the numbers read are numbered 1, 2, 3 ... in record order,
// so a panel whose SMS number 3 alone is set would come back with it as
// number 1. The next version of each block holds the same fields after the
// number's own Id; files carry both forms, and a reader takes the newest it
// knows.
#include "Application/Files/PanelBlocks.h"
#include "CaCordane/Files/Files.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

// The line numbers are Cordane's own: the number's Id, the number and the
// alarm-message priority.
inline constexpr TVfhCaFileField kVfhCordanePhoneLineFields[] = {
    VfhField("Id"),
    VfhField("Number"),
    VfhFlag("EnableAlarmMessagesPriority"),
};

#define VFH_CORDANE_FILES_PHONES "Vek.Hardware.CaCordane.Files.Phones"

class TVfhCaCordaneFileBlockPhonesGsm
    : public TVfhCaPanelFileBlockPhonesT<TVfhCordanePhoneNumberGsm, kVfhPanelPhoneGsmFields, 4, false> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockPhonesGsm, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_PHONES)
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};

class TVfhCaCordaneFileBlockPhonesCallback
    : public TVfhCaPanelFileBlockPhonesT<TVfhCordanePhoneNumberCallback, kVfhPanelPhoneCallbackFields, 3, false> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockPhonesCallback, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_PHONES)
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};

class TVfhCaCordaneFileBlockPhonesSms2
    : public TVfhCaPanelFileBlockPhonesT<TVfhCordanePhoneNumberSms, kVfhPanelPhoneSmsFields, 10, false> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockPhonesSms2, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_PHONES)
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};

class TVfhCaCordaneFileBlockPhonesLine
    : public TVfhCaPanelFileBlockPhonesT<TVfhCordanePhoneNumberLine, kVfhCordanePhoneLineFields, 3, false> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockPhonesLine, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_PHONES)
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};

// The forms that keep each number's Id.
class TVfhCaCordaneFileBlockPhonesGsm2
    : public TVfhCaPanelFileBlockPhonesT<TVfhCordanePhoneNumberGsm, kVfhPanelPhoneGsmFields, 4, true> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockPhonesGsm2, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_PHONES)
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};

class TVfhCaCordaneFileBlockPhonesCallback2
    : public TVfhCaPanelFileBlockPhonesT<TVfhCordanePhoneNumberCallback, kVfhPanelPhoneCallbackFields, 3, true> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockPhonesCallback2, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_PHONES)
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};

class TVfhCaCordaneFileBlockPhonesSms3
    : public TVfhCaPanelFileBlockPhonesT<TVfhCordanePhoneNumberSms, kVfhPanelPhoneSmsFields, 10, true> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockPhonesSms3, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_PHONES)
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};

class TVfhCaCordaneFileBlockPhonesLine2
    : public TVfhCaPanelFileBlockPhonesT<TVfhCordanePhoneNumberLine, kVfhCordanePhoneLineFields, 3, true> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockPhonesLine2, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_PHONES)
public:
    using TVfhCaPanelFileBlockPhonesT::TVfhCaPanelFileBlockPhonesT;
};

#undef VFH_CORDANE_FILES_PHONES

} // namespace Vek
