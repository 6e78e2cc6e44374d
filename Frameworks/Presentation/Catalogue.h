#pragma once
// The metadata catalogue of the whole presentation model (unit
// Vek.Presentation.Catalogue).
#include <memory>

#include "Frameworks/Core/Metadata/Catalogue.h"

namespace Vek {

// The catalogue's version text.
inline constexpr const char* VfpCatalogueVersion = "3.025.5074";

// A new, built catalogue holding every model class; the caller hands it to
// the presentation store (TVfcStorage), which keeps it for its lifetime.
// Built once per main window, before any server or renderer object exists.
std::unique_ptr<TVfcMetadataCatalogue> BuildPresentationCatalogue();

} // namespace Vek
