#pragma once
// A Farrin panel model in a pane-like store (a caching client that applies at
// the end of each transaction, as the pane's does), with the image generator
// and parser at hand, for the family's model, image and job tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CaFarrin/IO.h"
#include "CaFarrin/Memorymap.h"
#include "Native/Cordane/Application/CordaneFixture.h"
#include "Native/Farrin/Application/Farrin.h"

namespace Vek::Testing {

using TImage = std::vector<std::uint8_t>;

inline TVfcDuration Sec(std::uint16_t n) { return MakeDuration(n, TVfcDurationUnits::Seconds); }

class TFarrinModel {
public:
    explicit TFarrinModel(bool caching = true)
        : M((RegisterFarrinModel(), RegisterFarrinIO(), caching), &RegisterFarrinMetadata)
    {
        Panel = M.InTransaction([&] { return TVfhFarrin::Create(M.Client); });
    }

    static TImage Factory()
    {
        RegisterFarrinIO();
        const auto bytes = VfhFarrinImage::FactoryImage();
        return TImage(bytes.begin(), bytes.end());
    }

    TImage Generate()
    {
        TImage image(VfhFarrinImage::ImageSize);
        TVfhCaFarrinIOMemoryMapGenerator::Generate(M.Client, Panel, image);
        return image;
    }
    void Parse(const TImage& image)
    {
        M.InTransaction([&] { TVfhCaFarrinIOMemoryMapParser::Parse(M.Client, Panel, image); });
    }

    template <class T>
    T* ById(std::int32_t id)
    {
        return M.ById<T>(id);
    }
    TVfhFarrinOutput* Output(std::int32_t id) { return ById<TVfhFarrinOutput>(id); }
    TVfhFarrinZone* Zone(std::int32_t id) { return ById<TVfhFarrinZone>(id); }
    TVfhFarrinUser* User(std::int32_t id) { return ById<TVfhFarrinUser>(id); }

    template <class T>
    std::vector<std::int32_t> Ids()
    {
        std::vector<std::int32_t> ids;
        for (T* item : M.All<T>()) ids.push_back(item->Id);
        return ids;
    }
    template <class T>
    std::size_t Count()
    {
        return M.All<T>().size();
    }

    TVfhFarrinZone* NewZone(std::int32_t id, std::uint8_t type)
    {
        return M.InTransaction([&] { return TVfhFarrinZone::Create(M.Client, Panel, id, type); });
    }
    // The user of that number (a panel always holds its ten; one a test
    // deleted is made again) given the code.
    TVfhFarrinUser* NewUser(std::int32_t id, std::string code = {})
    {
        return M.InTransaction([&] {
            auto* user = M.ById<TVfhFarrinUser>(id);
            if (!user) user = TVfhFarrinUser::Create(M.Client, Panel, id);
            user->Code = std::move(code);
            M.Client->UpdateInstance(user);
            return user;
        });
    }
    template <class T>
    T* NewNumber(std::int32_t id, std::string number)
    {
        return M.InTransaction([&] {
            T* made = M.Client->AddInstance(std::make_unique<T>(M.Client, Panel, id));
            made->InitializeDefaults(M.Client);
            made->Number = std::move(number);
            M.Client->UpdateInstance(made);
            return made;
        });
    }
    template <class T, class... Args>
    T* NewRecord(Args... args)
    {
        return M.InTransaction([&] { return M.Client->AddInstance(std::make_unique<T>(args...)); });
    }

    TPanelModel M;
    TVfhFarrin* Panel = nullptr;
};

// The bytes of an image from an offset.
inline TImage Slice(const TImage& image, std::size_t offset, std::size_t count)
{
    return TImage(image.begin() + std::ptrdiff_t(offset), image.begin() + std::ptrdiff_t(offset + count));
}

} // namespace Vek::Testing
