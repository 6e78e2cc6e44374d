/*
 * Implements the compare and conditional write operations that attribute accessors share, on top
 * of the virtual Read, ReadFor and Write. Each operation reads the current value into a local
 * container and lets the data accessor compare it. The plain variants go through Read, while the
 * For variants pass a client along, which calculated attributes need.
 */
#include "Frameworks/Core/Metadata/Accessors.h"

namespace Vek {

bool TVfcMetadataAttributeAccessor::SetIfDifferent(TObject* instance, const TVfcDataContainer& value)
{
    TVfcDataContainer current;
    Read(instance, current);
    // Compare returns 0 for equal values, so an equal value causes no write.
    if (FDataAccessor->Compare(current, value) == 0) return false;
    Write(instance, value);
    return true;
}

bool TVfcMetadataAttributeAccessor::ExchangeIfDifferent(TObject* instance, TVfcDataContainer& value)
{
    TVfcDataContainer current;
    Read(instance, current);
    if (FDataAccessor->Compare(current, value) == 0) return false;
    Write(instance, value);
    // The value is both input and output, so the old content may replace it only after the write.
    // With 5 in the field and 7 passed in, the field ends as 7 and the caller holds 5; when equal,
    // the caller's value stays as it was.
    value = std::move(current);
    return true;
}

std::int8_t TVfcMetadataAttributeAccessor::CompareValue(TObject* instance, const TVfcDataContainer& value)
{
    TVfcDataContainer current;
    Read(instance, current);
    return FDataAccessor->Compare(current, value);
}

std::int8_t TVfcMetadataAttributeAccessor::CompareValueFor(TObject* client, TObject* instance,
                                                           const TVfcDataContainer& value)
{
    TVfcDataContainer current;
    ReadFor(client, instance, current);
    return FDataAccessor->Compare(current, value);
}

bool TVfcMetadataAttributeAccessor::CompareValueOp(TObject* instance, const TVfcDataContainer& value, std::uint8_t op)
{
    TVfcDataContainer current;
    Read(instance, current);
    return FDataAccessor->CompareOp(current, value, op);
}

bool TVfcMetadataAttributeAccessor::CompareValueOpFor(TObject* client, TObject* instance,
                                                      const TVfcDataContainer& value, std::uint8_t op)
{
    TVfcDataContainer current;
    ReadFor(client, instance, current);
    return FDataAccessor->CompareOp(current, value, op);
}

void TVfcMetadataAttributeAccessor::ReadFor(TObject*, TObject* instance, TVfcDataContainer& value) const
{
    // A stored value does not depend on who asks, so the client is dropped here; accessors that
    // need it override this method.
    Read(instance, value);
}

// Does nothing unless overridden: a calculated accessor keeps this version, and its setter is not
// called from here.
void TVfcMetadataAttributeAccessor::Write(TObject*, const TVfcDataContainer&) {}

void TVfcMetadataAttributeAccessorCalculated::Read(TObject*, TVfcDataContainer&) const
{
    // There is no client here to give the getter, so operations built on Read, such as
    // SetIfDifferent and CompareValue, must not be used on a calculated attribute.
    AssertionFailure(__FILE__, __LINE__, "This method should never be called");
}

void TVfcMetadataAttributeAccessorCalculated::ReadFor(TObject* client, TObject* instance,
                                                      TVfcDataContainer& value) const
{
    // Results are owned by the caller's container, so nothing has to outlive
    // the call here (the value needs no ring of kept results).
    value = TVfcDataContainer();
    // The container was reset first, so a getter that assigns nothing does not leave the caller's
    // earlier value in place.
    FGetter(client, instance, value);
}

} // namespace Vek
