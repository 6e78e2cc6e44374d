#pragma once
#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Frameworks/Core/Containers/AvlTrees.h"
#include "Frameworks/Core/Containers/Definitions.h"
#include "Frameworks/Core/Containers/Info.h"
#include "Frameworks/Core/Containers/IntegerLine.h"
#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/Rtl/Delegate.h"
#include "Frameworks/Core/Rtl/Durations.h"

namespace Vek {

class TVfcEditor;

using TVfcEditorModifyEvent = Delegate<void(TVfcEditor* AEditor)>;

// Validation messages of the editors.
inline constexpr const char* SVfcEditorValueEmpty = "Значение поля не может быть пустым";
inline constexpr const char* SVfcEditorValueTooLong = "Длина значения поля не может превышать %d";
inline constexpr const char* SVfcEditorValueOutOfBounds = "Значение поля выходит за границы";
// Followed by the step ("10 мин").
inline constexpr const char* SVfcEditorDurationNotWholeSteps = "Значение должно быть кратно ";
inline constexpr const char* SVfcEditorValueNotInList = "Значение поля необходимо выбрать из списка: %s";

// Bound types of date-time and duration editors.
enum TVfcEditorBoundType : std::uint8_t {
    vfcBoundNone = 0,
    vfcBoundExclusive = 1,
    vfcBoundInclusive = 2,
};

// How the values of one attribute may be chosen. A fixed editor (no client)
// is shared by every instance; an editor made for an edited instance follows
// that instance in its container: it detaches itself when the instance is
// destroyed and, when asked to watch changes, refreshes itself when the
// instance changes. Editors are reference-counted and belong to the thread of
// their client.
class TVfcEditor : public TVfcAutoObject {
    VEK_CLASS_IN(TVfcEditor, TVfcAutoObject, "Vek.Core.Containers.Editors")
public:
    explicit TVfcEditor(TObject* client = nullptr, TObject* instance = nullptr, bool watchChanges = false);
    ~TVfcEditor() override;

    TObject* Client() const noexcept { return FClient; }
    const TVfcContainerInfo* Info() const noexcept { return FInfo; }
    TObject* Instance() const noexcept { return FInstance; }

    // Ends both subscriptions and forgets client, info and instance. Runs
    // again (harmlessly) when the editor is destroyed.
    virtual void Detach();
    virtual bool IsRestricted() const { return false; }
    // The container's object of the change notification.
    virtual void Refresh(TObject* notificationObject);
    virtual bool GetDefaultValue(TVfcDataContainer& value);
    virtual bool GetDisplayValue(const TVfcDataContainer& stored, TVfcDataContainer& shown);
    virtual bool ParseDisplayValue(const TVfcDataContainer& shown, const TVfcDataAccessor* accessor,
                                   TVfcDataContainer& stored);
    // An empty error means the value is accepted.
    virtual void Validate(const TVfcDataContainer& value, std::string& error);
    // A validation pass over many instances asks the editor made for one of
    // them to stand for the others where it can, instead of making an editor
    // per instance and check: an editor answers true when its ValidateFor
    // gives for the instance what Validate of an editor made for that
    // instance would give. The base stands for its own instance alone (and
    // an editor made for no instance for none).
    virtual bool CanValidateFor(TObject* instance) { return instance && instance == FInstance; }
    virtual void ValidateFor(TObject* instance, const TVfcDataContainer& value, std::string& error);

    void AddModifyHandler(TVfcEditorModifyEvent handler);
    void RemoveModifyHandler(TVfcEditorModifyEvent handler);
    std::size_t ModifyHandlerCount() const noexcept { return FModifyHandlers.size(); }

    // Inside an update any number of modifications make one notification at
    // its end, and none when nothing was modified.
    void BeginUpdate() noexcept { ++FUpdateCount; }
    void EndUpdate();
    void NotifyModify();
    bool IsWatchingChanges() const noexcept { return FChangedSubscription.Id != 0; }
    bool IsFollowingInstance() const noexcept { return FDestroyedSubscription.Id != 0; }

private:
    void OnInstanceDestroyed(TObject* sender, const TVfcNotification& notification);
    void OnInstanceChanged(TObject* sender, const TVfcNotification& notification);

    TObject* FClient = nullptr;
    const TVfcContainerInfo* FInfo = nullptr;
    TObject* FInstance = nullptr;
    std::vector<TVfcEditorModifyEvent> FModifyHandlers;
    TVfcSubscription FChangedSubscription;
    TVfcSubscription FDestroyedSubscription;
    std::int32_t FUpdateCount = 0;
    bool FModifyPending = false;
};

// ---------------------------------------------------------------- texts

class TVfcEditorString : public TVfcEditor {
    VEK_CLASS_IN(TVfcEditorString, TVfcEditor, "Vek.Core.Containers.Editors")
public:
    // emptyness: 0 may be empty, 1 must not be empty.
    explicit TVfcEditorString(std::uint8_t emptyness = 0, TObject* client = nullptr, TObject* instance = nullptr,
                              bool watchChanges = false);

    std::uint8_t Emptyness;

    bool GetDefaultValue(TVfcDataContainer& value) override;
    void Validate(const TVfcDataContainer& value, std::string& error) override;
};

class TVfcEditorStringExtended : public TVfcEditorString {
    VEK_CLASS_IN(TVfcEditorStringExtended, TVfcEditorString, "Vek.Core.Containers.Editors")
public:
    // stringType: 0 one line, 1 password, 2 several lines, 3 rich text.
    // maxLength counts UTF-16 units; below 1 means unlimited.
    TVfcEditorStringExtended(std::uint8_t emptyness = 0, std::uint8_t stringType = 0, std::int32_t maxLength = 0,
                             TObject* client = nullptr, TObject* instance = nullptr, bool watchChanges = false);

    std::uint8_t StringType;
    std::int32_t MaxLength;

    void Validate(const TVfcDataContainer& value, std::string& error) override;
};

// Text that must match a mask: a regular expression (ECMAScript, ASCII \w)
// the whole text must match. The controls that render the editor apply it.
class TVfcEditorStringMasked : public TVfcEditorString {
    VEK_CLASS_IN(TVfcEditorStringMasked, TVfcEditorString, "Vek.Core.Containers.Editors")
public:
    // A mask that is not a valid expression raises Exception.
    explicit TVfcEditorStringMasked(std::string mask = {}, std::uint8_t emptyness = 0, std::uint8_t echoMode = 0,
                                    TObject* client = nullptr, TObject* instance = nullptr, bool watchChanges = false);

    // 0 shown, 1 masked.
    std::uint8_t EchoMode;
    const std::string& Mask() const noexcept { return FMask; }
    // True when the whole text matches the mask (always, for an empty mask).
    bool MatchesMask(const std::string& text) const;

private:
    std::string FMask;
    // Compiled once per mask text for the whole process: editors of a masked
    // attribute are made per instance and per check, and compiling a pattern
    // costs far more than matching it.
    std::shared_ptr<const std::regex> FRegex;
};

class TVfcEditorColor : public TVfcEditor {
    VEK_CLASS_IN(TVfcEditorColor, TVfcEditor, "Vek.Core.Containers.Editors")
public:
    using TVfcEditor::TVfcEditor;
};

class TVfcEditorIPAddress : public TVfcEditor {
    VEK_CLASS_IN(TVfcEditorIPAddress, TVfcEditor, "Vek.Core.Containers.Editors")
public:
    using TVfcEditor::TVfcEditor;
};

class TVfcEditorShortCut : public TVfcEditor {
    VEK_CLASS_IN(TVfcEditorShortCut, TVfcEditor, "Vek.Core.Containers.Editors")
public:
    using TVfcEditor::TVfcEditor;
};

class TVfcEditorBoolean : public TVfcEditor {
    VEK_CLASS_IN(TVfcEditorBoolean, TVfcEditor, "Vek.Core.Containers.Editors")
public:
    using TVfcEditor::TVfcEditor;
};

// ---------------------------------------------------------------- bounded values

class TVfcEditorDateTime : public TVfcEditor {
    VEK_CLASS_IN(TVfcEditorDateTime, TVfcEditor, "Vek.Core.Containers.Editors")
public:
    using TVfcEditor::TVfcEditor;

    // 1 = date only; any other value keeps date and time.
    std::uint8_t DateTimeType = 0;
    std::uint8_t MinBoundType = vfcBoundNone;
    double MinValue = 0;
    std::uint8_t MaxBoundType = vfcBoundNone;
    double MaxValue = 0;

    bool IsRestricted() const override;
    // Always True: the lower bound (or one step above it), else now (today
    // for a date only) kept below the upper bound.
    bool GetDefaultValue(TVfcDataContainer& value) override;
    void Validate(const TVfcDataContainer& value, std::string& error) override;

    // The current local date and time as a day count; tests replace it.
    static double (*NowFunction)();
};

class TVfcEditorDuration : public TVfcEditor {
    VEK_CLASS_IN(TVfcEditorDuration, TVfcEditor, "Vek.Core.Containers.Editors")
public:
    TVfcEditorDuration(std::uint8_t minBoundType = vfcBoundNone, TVfcDuration minValue = {},
                       std::uint8_t maxBoundType = vfcBoundNone, TVfcDuration maxValue = {},
                       TObject* client = nullptr, TObject* instance = nullptr, bool watchChanges = false);

    std::uint8_t MinBoundType() const noexcept { return FMinBoundType; }
    TVfcDuration MinValue() const noexcept { return FMinValue; }
    std::uint8_t MaxBoundType() const noexcept { return FMaxBoundType; }
    TVfcDuration MaxValue() const noexcept { return FMaxValue; }
    // Stores the bounds and notifies, unless they equal the present ones
    // (compared as spans: 60 s equals 1 min).
    void SetBounds(std::uint8_t minBoundType, TVfcDuration minValue, std::uint8_t maxBoundType, TVfcDuration maxValue);
    // The span a value must be a whole number of (a device keeps a count of
    // it); a zero step admits any value.
    TVfcDuration Step() const noexcept { return FStep; }
    void SetStep(TVfcDuration step) noexcept { FStep = step; }

    bool IsRestricted() const override;
    bool GetDefaultValue(TVfcDataContainer& value) override;
    void Validate(const TVfcDataContainer& value, std::string& error) override;

private:
    std::uint8_t FMinBoundType;
    TVfcDuration FMinValue;
    std::uint8_t FMaxBoundType;
    TVfcDuration FMaxValue;
    TVfcDuration FStep;
};

// ---------------------------------------------------------------- lookup

class TVfcEditorLookup;

// One choice of a lookup. Values are 64 bits wide so that instance and class
// choices keep their whole pointer; integer choices use the low 32 bits.
class TVfcEditorLookupItem : public TVfcAvlTreeNode {
    VEK_CLASS_IN(TVfcEditorLookupItem, TVfcAvlTreeNode, "Vek.Core.Containers.Editors")
public:
    std::string Text;
    TVfcEditorLookup* Lookup = nullptr;
    std::int32_t Order = 0;
    std::uint64_t Value = 0;
};

class TVfcEditorLookupItems : public TVfcAvlTree {
    VEK_CLASS_IN(TVfcEditorLookupItems, TVfcAvlTree, "Vek.Core.Containers.Editors")
public:
    TVfcEditorLookupItems() = default;
    ~TVfcEditorLookupItems() override;

protected:
    // The key points at a 64-bit value.
    int CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const override;
    std::unique_ptr<TVfcAvlTreeNode> CreateNode(TVfcAvlKey key, const void* data) override;
    int DisposeNode(TVfcAvlTreeNode* node, const void* data, bool& removeNode) override;
};

using TVfcEditorLookupItemModifyEvent = Delegate<void(TVfcEditorLookupItem* AItem, TVfcInstanceState AModificationType)>;

// One of a list of choices.
class TVfcEditorLookup : public TVfcEditor {
    VEK_CLASS_IN(TVfcEditorLookup, TVfcEditor, "Vek.Core.Containers.Editors")
public:
    // orderType 1: the default is the choice of smallest order; otherwise the
    // choice of smallest value.
    explicit TVfcEditorLookup(std::uint8_t orderType = 0, TObject* client = nullptr, TObject* instance = nullptr,
                              bool watchChanges = false);
    ~TVfcEditorLookup() override;

    // Values low..high, each named by the text at position value - low; empty
    // texts make no choice.
    static TVfcEditorLookup* CreateWithNames(std::int32_t low, std::int32_t high, const std::vector<std::string>& texts,
                                             std::uint8_t orderType = 0, TObject* client = nullptr,
                                             TObject* instance = nullptr);

    std::uint8_t OrderType;
    const TVfcEditorLookupItems& Items() const noexcept { return FItems; }

    TVfcEditorLookupItem* AddItem(std::uint64_t value, const std::string& text, std::int32_t order);
    void RemoveItem(std::uint64_t value);
    void ClearItems();
    TVfcEditorLookupItem* FindItem(std::uint64_t value) const;
    bool GetDefaultItem(TVfcEditorLookupItem*& item) const;
    // The first choice in value order whose text equals it, ignoring the case
    // of Latin letters; value 0 when none.
    bool FindValueByText(const std::string& text, std::uint64_t& value) const;
    // Every text in value order, joined by ", ".
    std::string GetItemsText() const;

    void AddItemModifyHandler(TVfcEditorLookupItemModifyEvent handler);
    void RemoveItemModifyHandler(TVfcEditorLookupItemModifyEvent handler);

    void Detach() override;
    bool IsRestricted() const override { return true; }
    void Refresh(TObject* notificationObject) override;
    bool GetDefaultValue(TVfcDataContainer& value) override;
    bool GetDisplayValue(const TVfcDataContainer& stored, TVfcDataContainer& shown) override;
    bool ParseDisplayValue(const TVfcDataContainer& shown, const TVfcDataAccessor* accessor,
                           TVfcDataContainer& stored) override;
    void Validate(const TVfcDataContainer& value, std::string& error) override;

    // The choice value of a stored value: the whole pointer of an instance or
    // class, the low 32 bits of an integer or Boolean; other kinds are a
    // programming error.
    static std::uint64_t KeyOf(const TVfcDataContainer& value);

protected:
    // A choice value as a tagged value of the lookup's own kind (unsigned
    // 32-bit here; monitored lookups answer instances).
    virtual TVfcDataContainer MakeValue(std::uint64_t value) const;

private:
    friend class TVfcEditorLookupItems;
    void TellItem(TVfcEditorLookupItem* item, TVfcInstanceState type);

    TVfcEditorLookupItems FItems;
    std::vector<TVfcEditorLookupItemModifyEvent> FItemModifyHandlers;
};

// A lookup whose choices are the instances of one class in the client's
// container, kept up to date as instances come, change and go. Device
// families override the three hooks (texts, order numbers, filters).
//
// The hooks are virtual, so the choices are filled once the object is whole:
// make monitored lookups (and their subclasses) with Create.
class TVfcEditorLookupInstanceMonitored : public TVfcEditorLookup {
    VEK_CLASS_IN(TVfcEditorLookupInstanceMonitored, TVfcEditorLookup, "Vek.Core.Containers.Editors")
public:
    TVfcEditorLookupInstanceMonitored(TObject* client = nullptr, const ClassInfo* instanceClass = nullptr,
                                      std::string emptyText = {}, std::uint8_t orderType = 0,
                                      TObject* instance = nullptr, bool watchChanges = false);
    ~TVfcEditorLookupInstanceMonitored() override;

    // Constructs T with the arguments, then fills its choices.
    template <class T = TVfcEditorLookupInstanceMonitored, class... Args>
    static T* Create(Args&&... args)
    {
        auto editor = std::make_unique<T>(std::forward<Args>(args)...);
        editor->Fill();
        return editor.release();
    }

    const std::string& EmptyText() const noexcept { return FEmptyText; }

    virtual void GetItemText(TObject* instance, std::string& text);
    virtual std::int32_t GetItemOrder(TObject* instance);
    virtual bool AcceptInstance(TObject* instance);

    void Detach() override;
    void Refresh(TObject* notificationObject) override;

protected:
    TVfcDataContainer MakeValue(std::uint64_t value) const override;

private:
    // The empty choice (value 0) first, then every instance now in the container.
    void Fill();
    void OnCreated(TObject* instance);
    void OnChanged(TObject* instance, TObject* oldCopy);
    void OnDestroyed(TObject* instance);
    static std::uint64_t KeyOfInstance(TObject* instance) { return reinterpret_cast<std::uintptr_t>(instance); }

    TVfcInstanceMonitor FMonitor;
    std::string FEmptyText;
};

// ---------------------------------------------------------------- integer line

class TVfcEditorIntegerLine;

class TVfcEditorIntegerLineItem : public TVfcAvlTreeNode {
    VEK_CLASS_IN(TVfcEditorIntegerLineItem, TVfcAvlTreeNode, "Vek.Core.Containers.Editors")
public:
    std::int32_t Low = 0;
    std::int32_t High = 0;
    TVfcEditorIntegerLine* Editor = nullptr;
};

class TVfcEditorIntegerLineItems : public TVfcAvlTree {
    VEK_CLASS_IN(TVfcEditorIntegerLineItems, TVfcAvlTree, "Vek.Core.Containers.Editors")
protected:
    // The key points at a signed 32-bit Low.
    int CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const override;
    std::unique_ptr<TVfcAvlTreeNode> CreateNode(TVfcAvlKey key, const void* data) override;
};

using TVfcEditorIntegerLineItemModifyEvent =
    Delegate<void(TVfcEditorIntegerLineItem* AItem, TVfcInstanceState AModificationType)>;

// An integer from a set of allowed intervals. The editor hears the changes of
// its Line and keeps one item per interval.
class TVfcEditorIntegerLine : public TVfcEditor {
    VEK_CLASS_IN(TVfcEditorIntegerLine, TVfcEditor, "Vek.Core.Containers.Editors")
public:
    // valueType: 0 decimal, 1 hexadecimal, 2 hexadecimal with digits only.
    // The line spans the whole signed 32-bit range and starts empty.
    explicit TVfcEditorIntegerLine(std::uint8_t valueType = 0, TObject* client = nullptr, TObject* instance = nullptr,
                                   bool watchChanges = false);
    ~TVfcEditorIntegerLine() override;
    // The same, then low..high included.
    static TVfcEditorIntegerLine* CreateRange(std::int32_t low, std::int32_t high, std::uint8_t valueType = 0,
                                              TObject* client = nullptr, TObject* instance = nullptr,
                                              bool watchChanges = false);

    std::uint8_t ValueType;
    // Reached directly by its users, who include and exclude intervals.
    TVfcIntegerLine Line;
    const TVfcEditorIntegerLineItems& Items() const noexcept { return FItems; }

    void ClearLine();
    void AddItemModifyHandler(TVfcEditorIntegerLineItemModifyEvent handler);
    void RemoveItemModifyHandler(TVfcEditorIntegerLineItemModifyEvent handler);

    void Detach() override;
    bool IsRestricted() const override { return true; }
    void Refresh(TObject* notificationObject) override;
    bool GetDefaultValue(TVfcDataContainer& value) override;
    void Validate(const TVfcDataContainer& value, std::string& error) override;

private:
    TVfcEditorIntegerLine(const TVfcEditorIntegerLine&) = delete;
    void OnLineChange(const TVfcIntegerInterval& interval, std::uintptr_t& tag, TVfcInstanceState change);
    void TellItem(TVfcEditorIntegerLineItem* item, TVfcInstanceState type);

    TVfcEditorIntegerLineItems FItems;
    std::vector<TVfcEditorIntegerLineItemModifyEvent> FItemModifyHandlers;
};

} // namespace Vek
