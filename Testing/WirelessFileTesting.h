#pragma once
// Steps the radio families' file tests share: a full panel's file broken by a
// case's edit, and the file fuzz targets' seeds.
#include <filesystem>
#include <vector>

#include "Testing/FuzzSeeds.h"
#include "Testing/PanelFileTesting.h"
#include "Testing/WirelessFilesSample.h"

namespace Vek::PanelFileTesting {

// The blocks of a file saved from a panel filled to its limits, with the
// edit applied.
template <class W, class TModel>
std::vector<TBlock> FullPanelBlocksBrokenBy(const TModelEdit<std::vector<TBlock>>& edit)
{
    TModel source;
    source.Edit([&] { Testing::FillWirelessPanel<W>(source.Client, source.Panel); });
    std::vector<TBlock> blocks = Blocks(source.Save());
    edit.Apply(blocks);
    return blocks;
}

// The file fuzz target's seeds: plain bodies of a new and a full panel,
// written (or checked) into the corpus.
template <class W, class TModel>
void CheckWirelessFileSeeds(const std::filesystem::path& corpus)
{
    TModel plain;
    Testing::CheckSeed(corpus, "plain_default", 1, PlainBody(plain.Save()));
    TModel full;
    full.Edit([&] { Testing::FillWirelessPanel<W>(full.Client, full.Panel); });
    Testing::CheckSeed(corpus, "plain_full", 1, PlainBody(full.Save()));
}

} // namespace Vek::PanelFileTesting
