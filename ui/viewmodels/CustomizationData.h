#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "logic/Commands.h"
#include "scheme/CharacterRecords.h"
#include "scheme/Enums.h"
#include "scheme/Ids.h"

namespace Stories::UI::ViewModels {

// One entry of the customization carousel: a look item of one part, with what the
// avatar draws for it and its price (copied from the item's description).
struct CustomizationData {
    // A body colour, hair, eye colour, emotion circle or frame id, by the entry's kind.
    std::string Id;
    // Hair entries only: the hair colour the entry shows.
    std::string SubId;
    Logic::Settings::LocaleStringPtr Name;
    Logic::Data::SkinId Skin;
    // One entry: the resource and its amount (0 for a free item).
    Logic::CostData CostData;

    static CustomizationData BodyColor(const Logic::Data::BodyColorId& id,
                                       const Logic::Settings::LookItemDesc& item) {
        return Make(id.Value(), {}, item);
    }
    static CustomizationData Hair(const Logic::Data::HairId& hairId,
                                  const Logic::Data::HairColorId& hairColorId,
                                  const Logic::Settings::LookItemDesc& item) {
        return Make(hairId.Value(), hairColorId.Value(), item);
    }
    static CustomizationData EyesColor(const Logic::Data::EyesColorId& id,
                                       const Logic::Settings::LookItemDesc& item) {
        return Make(id.Value(), {}, item);
    }
    static CustomizationData EmotionCircle(const Logic::Data::EmotionCircleId& id,
                                           const Logic::Settings::LookItemDesc& item) {
        return Make(id.Value(), {}, item);
    }
    static CustomizationData Frame(const Logic::Data::FrameId& id,
                                   const Logic::Settings::LookItemDesc& item) {
        return Make(id.Value(), {}, item);
    }

    // The amount of the price (0 for a free item or an empty price).
    int Cost() const { return CostData.Empty() ? 0 : CostData.First().second; }

private:
    static CustomizationData Make(std::string id, std::string subId,
                                  const Logic::Settings::LookItemDesc& item) {
        CustomizationData data;
        data.Id = std::move(id);
        data.SubId = std::move(subId);
        data.Name = item.Name();
        data.Skin = Logic::Data::SkinId(item.Skin());
        data.CostData = item.CostData();
        return data;
    }
};

// The id of the item an entry stands for in `mode`: the hair colour for the hair
// colour mode (whose entries all carry the hair), the entry's own id otherwise.
inline const std::string& ItemIdOf(const CustomizationData& data,
                                   Logic::Settings::CustomizeMode mode) {
    return mode == Logic::Settings::CustomizeMode::HairColor ? data.SubId : data.Id;
}

// The look part a mode stores, as the save file names it ("bodyColor", "hair",
// "hairColor", "eyeColor", "emotionCircle", "frame"); hair style stores the hair.
std::string_view LookPartOf(Logic::Settings::CustomizeMode mode);

}  // namespace Stories::UI::ViewModels
