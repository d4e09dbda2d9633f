#pragma once

#include "kit/base/Color.h"
#include "kit/ui/Control.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kit {

class Image;
class ImageView;
class Label;

enum class ButtonType { Custom };

// A button with a picture, a background picture, a title and its colours per state (normal,
// highlighted, selected, disabled); a state without its own value shows the normal state's. Its title
// label and image view are subviews, placed side by side in the middle; the background picture fills it.
class Button : public Control {
  public:
    explicit Button(ButtonType type = ButtonType::Custom);
    void init() override;
    static std::shared_ptr<Button> buttonWithType(ButtonType type);

    ButtonType buttonType() const { return type_; }

    void setTitle(std::string title, unsigned state);
    std::string titleForState(unsigned state) const;
    void setTitleColor(Color color, unsigned state);
    Color titleColorForState(unsigned state) const;  // white when none was set
    void setTitleShadowColor(Color color, unsigned state);
    std::optional<Color> titleShadowColorForState(unsigned state) const;
    void setImage(std::shared_ptr<const Image> image, unsigned state);
    std::shared_ptr<const Image> imageForState(unsigned state) const;
    void setBackgroundImage(std::shared_ptr<const Image> image, unsigned state);
    std::shared_ptr<const Image> backgroundImageForState(unsigned state) const;

    // The values of the current state.
    std::string currentTitle() const { return titleForState(state()); }
    Color currentTitleColor() const { return titleColorForState(state()); }
    std::optional<Color> currentTitleShadowColor() const { return titleShadowColorForState(state()); }
    std::shared_ptr<const Image> currentImage() const { return imageForState(state()); }
    std::shared_ptr<const Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

    // The title's label (set its font here) and the picture's view.
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    void layoutSubviews() override;

  protected:
    void stateDidChange() override;

  private:
    template <class V>
    static const V* lookUp(const std::map<unsigned, V>& values, unsigned state);
    void refresh();

    ButtonType type_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, Color> titleShadowColors_;
    std::map<unsigned, std::shared_ptr<const Image>> images_;
    std::map<unsigned, std::shared_ptr<const Image>> backgroundImages_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    InitCheck initCheck_{this};
};

}  // namespace kit
