#pragma once

namespace Stories::UI {

// Showing, hiding and finding windows; the one UI service of the game, held by the
// service container. Its operations come with the window stack.
class IUIService {
public:
    virtual ~IUIService() = default;
};

}  // namespace Stories::UI
