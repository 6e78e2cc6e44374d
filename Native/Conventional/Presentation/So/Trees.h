#pragma once
// The navigation tree at the left of every device pane (unit
// Vek.Hardware.Native.Presentation.So.Trees): its nodes come from one fixed
// catalogue of folder kinds shared by every family; a family's mode
// controller asks for the kinds its device has with a 32-bit mask (bit k for
// kind k) and reads the selected node's kind to decide what the unit list shows.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "Frameworks/PresentationServer/Pages.h"

namespace Vek {

// One row of the folder catalogue; kind 0 stands for no node.
struct TVfhNativeSoTreeKind {
    std::string_view Caption;
    std::string_view IconId;
    std::uint8_t ParentKind; // 0: top level
};

// Kinds 0 to 26.
const TVfhNativeSoTreeKind& VfhNativeSoTreeKind(std::uint8_t kind);
constexpr std::uint8_t VfhNativeSoTreeKindCount = 27;

class TVfhNativeSoTreePane : public TVpsTree {
    VEK_CLASS_IN(TVfhNativeSoTreePane, TVpsTree, "Vek.Hardware.Native.Presentation.So.Trees")
public:
    class TNode : public TVpsTreeNode {
        VEK_CLASS_IN(TNode, TVpsTreeNode, "Vek.Hardware.Native.Presentation.So.Trees")
    public:
        TNode() = default;
        // The node of the kind under its parent kind's node when there is one
        // (expanding that parent), at the top level otherwise.
        static TNode* Create(TVfhNativeSoTreePane& pane, std::int32_t order, std::uint8_t kind);

        std::uint8_t Kind() const noexcept { return FKind; }

    private:
        std::uint8_t FKind = 0;
    };

    using TOrderValues = std::array<std::int32_t, 32>;

    // The nodes of the mask, each ordered by its own kind number (the caller
    // holds a presentation transaction open, as for every server control).
    TVfhNativeSoTreePane(TVpsApplication& application, std::uint32_t nodeMask);
    // The same with the order of the node of kind k taken from orders[k].
    TVfhNativeSoTreePane(TVpsApplication& application, const TOrderValues& orders, std::uint32_t nodeMask);

    // The kind of the selected node; 0 when nothing is selected.
    std::uint8_t GetSelectedKind() const;
    // Renames the node of the kind; nothing for kind 0 or a kind not shown.
    void SetKindCaption(std::uint8_t kind, const std::string& caption);
    // Selects the node of the kind; kind 0 or a kind not shown selects nothing.
    void SelectKind(std::uint8_t kind);
    // The node of the kind; nil for kind 0 or a kind not shown.
    TNode* FindKind(std::uint8_t kind) const;

private:
    void Build(const TOrderValues* orders, std::uint32_t nodeMask);
};

} // namespace Vek
