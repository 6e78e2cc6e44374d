#pragma once
// Cordane file blocks of the panel's four lists of phone numbers. A record
// of the first form of each block holds no number: the numbers read are
// numbered 1, 2, 3 ... in record order, so a panel whose SMS number 3 alone
// is set would come back with it as number 1. The next version of each block
// holds the same fields after the number's own Id; files carry both forms,
// and a reader takes the newest it knows.
#include "CaCordane/Files/Files.h"

namespace Vek {

#define VFH_CORDANE_FILES_PHONES "Vek.Hardware.CaCordane.Files.Phones"

// The numbers of one class, replaced by the file's.
class TVfhCaCordaneFileBlockPhones : public TVfhCaFileBlockCycleWithReplace {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockPhones, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_PHONES)
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

    virtual const ClassInfo& GetPhoneNumberClass() const = 0;
    virtual TVfhCaFileFields GetFields() const = 0;
    // The highest number the panel has a place for.
    virtual std::int32_t GetMaxId() const = 0;

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
    // A new number of the class for the panel, numbered after the highest.
    TObject* CreateNextPhoneNumber();
    virtual TObject* CreatePhoneNumber(std::int32_t id) = 0;
};

// The class-bound part of each number block.
template <class T>
class TVfhCaCordaneFileBlockPhonesOf : public TVfhCaCordaneFileBlockPhones {
public:
    using TVfhCaCordaneFileBlockPhones::TVfhCaCordaneFileBlockPhones;
    const ClassInfo& GetPhoneNumberClass() const override { return T::StaticClassInfo(); }
    std::int32_t GetMaxId() const override;

protected:
    TObject* CreatePhoneNumber(std::int32_t id) override;
};

class TVfhCordanePhoneNumberGsm;
class TVfhCordanePhoneNumberCallback;
class TVfhCordanePhoneNumberSms;
class TVfhCordanePhoneNumberLine;

class TVfhCaCordaneFileBlockPhonesGsm : public TVfhCaCordaneFileBlockPhonesOf<TVfhCordanePhoneNumberGsm> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockPhonesGsm, TVfhCaCordaneFileBlockPhones, VFH_CORDANE_FILES_PHONES)
public:
    using TVfhCaCordaneFileBlockPhonesOf::TVfhCaCordaneFileBlockPhonesOf;
    TVfhCaFileFields GetFields() const override;
};

class TVfhCaCordaneFileBlockPhonesCallback : public TVfhCaCordaneFileBlockPhonesOf<TVfhCordanePhoneNumberCallback> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockPhonesCallback, TVfhCaCordaneFileBlockPhones, VFH_CORDANE_FILES_PHONES)
public:
    using TVfhCaCordaneFileBlockPhonesOf::TVfhCaCordaneFileBlockPhonesOf;
    TVfhCaFileFields GetFields() const override;
};

class TVfhCaCordaneFileBlockPhonesSms2 : public TVfhCaCordaneFileBlockPhonesOf<TVfhCordanePhoneNumberSms> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockPhonesSms2, TVfhCaCordaneFileBlockPhones, VFH_CORDANE_FILES_PHONES)
public:
    using TVfhCaCordaneFileBlockPhonesOf::TVfhCaCordaneFileBlockPhonesOf;
    TVfhCaFileFields GetFields() const override;
};

class TVfhCaCordaneFileBlockPhonesLine : public TVfhCaCordaneFileBlockPhonesOf<TVfhCordanePhoneNumberLine> {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockPhonesLine, TVfhCaCordaneFileBlockPhones, VFH_CORDANE_FILES_PHONES)
public:
    using TVfhCaCordaneFileBlockPhonesOf::TVfhCaCordaneFileBlockPhonesOf;
    TVfhCaFileFields GetFields() const override;
};

// The forms that keep each number's Id.
class TVfhCaCordaneFileBlockPhonesGsm2 : public TVfhCaCordaneFileBlockPhonesGsm {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockPhonesGsm2, TVfhCaCordaneFileBlockPhonesGsm, VFH_CORDANE_FILES_PHONES)
public:
    using TVfhCaCordaneFileBlockPhonesGsm::TVfhCaCordaneFileBlockPhonesGsm;
    TVfhCaFileFields GetFields() const override;
};

class TVfhCaCordaneFileBlockPhonesCallback2 : public TVfhCaCordaneFileBlockPhonesCallback {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockPhonesCallback2, TVfhCaCordaneFileBlockPhonesCallback,
                 VFH_CORDANE_FILES_PHONES)
public:
    using TVfhCaCordaneFileBlockPhonesCallback::TVfhCaCordaneFileBlockPhonesCallback;
    TVfhCaFileFields GetFields() const override;
};

class TVfhCaCordaneFileBlockPhonesSms3 : public TVfhCaCordaneFileBlockPhonesSms2 {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockPhonesSms3, TVfhCaCordaneFileBlockPhonesSms2, VFH_CORDANE_FILES_PHONES)
public:
    using TVfhCaCordaneFileBlockPhonesSms2::TVfhCaCordaneFileBlockPhonesSms2;
    TVfhCaFileFields GetFields() const override;
};

class TVfhCaCordaneFileBlockPhonesLine2 : public TVfhCaCordaneFileBlockPhonesLine {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockPhonesLine2, TVfhCaCordaneFileBlockPhonesLine, VFH_CORDANE_FILES_PHONES)
public:
    using TVfhCaCordaneFileBlockPhonesLine::TVfhCaCordaneFileBlockPhonesLine;
    TVfhCaFileFields GetFields() const override;
};

#undef VFH_CORDANE_FILES_PHONES

} // namespace Vek
