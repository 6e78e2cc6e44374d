#pragma once
// Trees and their nodes (unit Vek.Presentation.Trees).
#include <cstdint>
#include <string>

#include "Frameworks/Presentation/Definitions.h"

namespace Vek {

class TVfpIcon;
class TVfpTreeNode;

class TVfpTree : public TVfpControl {
    VEK_CLASS_IN(TVfpTree, TVfpControl, "Vek.Presentation.Trees")
    VFP_METADATA
public:
    // Written by the renderer and by the server.
    TVfpTreeNode* SelectedNode = nullptr;
    bool Ordered = false;
};

// Nodes point to their tree and parent node: deleting either deletes the node.
class TVfpTreeNode : public TVfpObject {
    VEK_CLASS_IN(TVfpTreeNode, TVfpObject, "Vek.Presentation.Trees")
    VFP_METADATA
public:
    static constexpr std::int32_t White = 0xFFFFFF;

    TVfpTree* Tree = nullptr;
    // Nil for a root node.
    TVfpTreeNode* Parent = nullptr;
    std::string Caption;
    TVfpIcon* Icon = nullptr;
    std::int32_t Color = White;
    bool Highlighted = false;
    bool Expanded = false;
    std::int32_t Order = 0;

    // True for the tree and every container above it.
    bool IsChildOf(const TObject* object) const override;
};

} // namespace Vek
