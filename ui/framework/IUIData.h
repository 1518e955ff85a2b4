#pragma once

// The window table the framework is built on, supplied by the game.

#include <string>
#include <utility>
#include <vector>

#include "ui/framework/TypeId.h"
#include "ui/framework/UIView.h"

namespace Vesk::UI {

class IUIData {
public:
    using ViewPathList = std::vector<std::pair<TypeId, std::string>>;
    using ViewModelViewList = std::vector<std::pair<TypeId, std::vector<TypeId>>>;

    virtual ~IUIData() = default;
    // View-model interface id to the resource path of its window template, in
    // table order.
    virtual const ViewPathList& ViewPaths() = 0;
    // View-model class id to the interface ids the class may serve.
    virtual const ViewModelViewList& ViewModelViewMap() = 0;
    virtual IUIContainer& UIContainer() = 0;
    // View-model classes made at start that live for the whole run, in order.
    virtual const std::vector<TypeId>& ExistedViewModels() = 0;
};

}  // namespace Vesk::UI
