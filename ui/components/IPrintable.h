#pragma once

namespace Stories::UI::Components {

// A window whose text is typed once its opening animation has unfolded.
class IPrintable {
public:
    virtual ~IPrintable() = default;
    virtual void PrepareBoxAndStartPrinting() = 0;
};

}  // namespace Stories::UI::Components
