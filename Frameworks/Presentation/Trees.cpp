/*
 * Registers trees and their nodes and answers what a node lies inside. Nodes form the hierarchy
 * through their Parent pointers, and each also points straight to its tree.
 */
#include "Frameworks/Presentation/Trees.h"

#include "Frameworks/Presentation/Icons.h"

namespace Vek {

void TVfpTree::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpReference<&TVfpTree::SelectedNode>(*c, "SelectedNode", vfcRefClear);
    VfpAttribute<&TVfpTree::Ordered>(*c, "Ordered");
}
VFP_REGISTER(TVfpTree, 0)

bool TVfpTreeNode::IsChildOf(const TObject* object) const
{
    // Only Tree is followed, so a node does not count as a child of its parent node.
    return Tree && (Tree == object || Tree->IsChildOf(object));
}

void TVfpTreeNode::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpReference<&TVfpTreeNode::Tree>(*c, "Tree", vfcRefCascadeUp);
    // Empty for root nodes; for others the cascade removes a whole branch, level by level.
    VfpReference<&TVfpTreeNode::Parent>(*c, "Parent", vfcRefCascadeUp, vfcAttrMayBeEmpty);
    VfpAttribute<&TVfpTreeNode::Caption>(*c, "Caption");
    VfpReference<&TVfpTreeNode::Icon>(*c, "Icon", vfcRefClear);
    VfpAttribute<&TVfpTreeNode::Color>(*c, "Color");
    VfpAttribute<&TVfpTreeNode::Highlighted>(*c, "Highlighted");
    VfpAttribute<&TVfpTreeNode::Expanded>(*c, "Expanded");
    VfpAttribute<&TVfpTreeNode::Order>(*c, "Order");
}
VFP_REGISTER(TVfpTreeNode, 0)

} // namespace Vek
