/*
 * Reads and writes a panel's lists of phone numbers, one block class for each list and record
 * form. The base class does the selecting, numbering and checking; the template below it creates
 * numbers of the right type and gives the highest Id, and the final classes supply just the field
 * list. Reading creates the number first under the next Id, then fills it from the record, which
 * replaces that Id if the form holds one. The checks come last because only then is the Id final.
 */
#include "CaCordane/Files/Phones.h"

#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

namespace {

// Call types 0 "Сервисный", 1 "Опрос состояния", 2 "Подтверждение
// постановки", 3 "Подтверждение КТС"; unknown codes read as 0.
constexpr std::int16_t kCallTypeCodes[] = {0, 2, 3, 4};
// Codes 0 and 1 both read as type 0, which is written back as code 0. From there types sit one
// below their codes: type 1 is written as code 2 and read back as 1.
constexpr std::int16_t kCallTypeValues[] = {0, 0, 1, 2, 3};
constexpr TVfhCaFileCodeTable kCallTypes{kCallTypeCodes, kCallTypeValues, 0};

// Each list's record after the number's Id: the first form of a block is
// the record without its first field.
constexpr TVfhCaFileField kGsm[] = {
    VfhField("Id"),
    VfhField("Number"),
    VfhFlag("EnableAlarmMessagesPriority"),
    VfhFlag("SameOperator"),
};

constexpr TVfhCaFileField kCallback[] = {
    VfhField("Id"),
    VfhField("Number"),
    VfhCode("CallType", kCallTypes, true),
};

constexpr TVfhCaFileField kSms[] = {
    VfhField("Id"),
    VfhField("Number"),
    VfhField("SmsArmAllowed"),
    VfhField("SmsManagementAllowed"),
    VfhField("SmsDisarmAllowed"),
    VfhField("SmsGetStateAllowed"),
    VfhField("SendEventsAlarmRestore"),
    VfhField("SendEventsArmDisarm"),
    VfhField("AlarmCallBreak"),
    VfhField("SendEventsSystem"),
};

constexpr TVfhCaFileField kLine[] = {
    VfhField("Id"),
    VfhField("Number"),
    VfhFlag("EnableAlarmMessagesPriority"),
};

// Drops whatever field comes first, so Id has to stay at the head of each list above.
TVfhCaFileFields WithoutId(TVfhCaFileFields fields) { return fields.subspan(1); }

} // namespace

void TVfhCaCordaneFileBlockPhones::GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                                                std::string& order)
{
    instanceClass = &GetPhoneNumberClass();
    const TVfhNativeDevice* panel = &GetDevice();
    const ClassInfo* exact = instanceClass;
    // Compares the exact class, so instances of a derived class are not taken into the list.
    filter = new TVfhCaFileFilter([panel, exact](TObject* o) {
        return &o->GetClassInfo() == exact && static_cast<TVfhNativeDeviceItem*>(o)->Device == panel;
    });
    order = "Id";
}

void TVfhCaCordaneFileBlockPhones::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    TVfhCaFileRecord(*this, GetClient()).Write(instance, GetFields(), buffer, position);
}

void TVfhCaCordaneFileBlockPhones::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TObject* number = CreateNextPhoneNumber();
    TVfhCaFileRecord(*this, GetClient()).Read(number, GetFields(), bytes, position);
    // More numbers than the panel has places for, or one place twice (a
    // record's own Id), is no file this program wrote: the image could not
    // hold them.
    const auto* read = static_cast<TVfhNativeDeviceItem*>(number);
    // In the form without an Id this tests the Id given by CreateNextPhoneNumber, which is how a
    // surplus record gets refused.
    if (read->Id < 1 || read->Id > GetMaxId()) throw EVfhCaFileUnknownFormat();
    for (TObject* o : GetClient().GetInstances(GetPhoneNumberClass())) {
        const auto* other = static_cast<TVfhNativeDeviceItem*>(o);
        // The new number is already among the client's instances, so it has to be left out of its
        // own duplicate search. The same Id on another panel is no clash.
        if (o != number && &o->GetClassInfo() == &GetPhoneNumberClass() && other->Device == read->Device &&
            other->Id == read->Id)
            throw EVfhCaFileUnknownFormat();
    }
    GetClient().UpdateInstance(number);
}

// Takes one past the highest Id on this panel, or 1 when there is none. Gaps are not filled: with
// 1 and 3 present the next is 4. A record holding its own Id 2 then overwrites that 4 in
// ReadRecord.
TObject* TVfhCaCordaneFileBlockPhones::CreateNextPhoneNumber()
{
    std::int32_t highest = 0;
    const TVfhNativeDevice* panel = &GetDevice();
    for (TObject* o : GetClient().GetInstances(GetPhoneNumberClass())) {
        auto* number = static_cast<TVfhNativeDeviceItem*>(o);
        if (&o->GetClassInfo() == &GetPhoneNumberClass() && number->Device == panel && number->Id > highest)
            highest = number->Id;
    }
    return CreatePhoneNumber(highest + 1);
}

template <class T>
TObject* TVfhCaCordaneFileBlockPhonesOf<T>::CreatePhoneNumber(std::int32_t id)
{
    // Made as the model makes its items, defaults (the number's name among
    // them) included: the record holds only what the panel stores.
    TVfcStorageAbstractClient& client = GetClient();
    return client.AddInstance(TVfhNativeDeviceItem::Create<T>(&client, id, &GetDevice()));
}

template <class T>
std::int32_t TVfhCaCordaneFileBlockPhonesOf<T>::GetMaxId() const
{
    return T::MaxNumberId;
}

// The template's members are defined in this source file, so other sources can link only to the
// types instantiated here; a new kind of number needs its own line.
template class TVfhCaCordaneFileBlockPhonesOf<TVfhCordanePhoneNumberGsm>;
template class TVfhCaCordaneFileBlockPhonesOf<TVfhCordanePhoneNumberCallback>;
template class TVfhCaCordaneFileBlockPhonesOf<TVfhCordanePhoneNumberSms>;
template class TVfhCaCordaneFileBlockPhonesOf<TVfhCordanePhoneNumberLine>;

TVfhCaFileFields TVfhCaCordaneFileBlockPhonesGsm::GetFields() const { return WithoutId(kGsm); }
TVfhCaFileFields TVfhCaCordaneFileBlockPhonesCallback::GetFields() const { return WithoutId(kCallback); }
TVfhCaFileFields TVfhCaCordaneFileBlockPhonesSms2::GetFields() const { return WithoutId(kSms); }
TVfhCaFileFields TVfhCaCordaneFileBlockPhonesLine::GetFields() const { return WithoutId(kLine); }

// The forms with an Id use the same arrays whole, so a field added to one of them changes the
// records of both forms.
TVfhCaFileFields TVfhCaCordaneFileBlockPhonesGsm2::GetFields() const { return kGsm; }
TVfhCaFileFields TVfhCaCordaneFileBlockPhonesCallback2::GetFields() const { return kCallback; }
TVfhCaFileFields TVfhCaCordaneFileBlockPhonesSms3::GetFields() const { return kSms; }
TVfhCaFileFields TVfhCaCordaneFileBlockPhonesLine2::GetFields() const { return kLine; }

} // namespace Vek
