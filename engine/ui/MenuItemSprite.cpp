/*
 * Keeps up to three picture nodes as children of a menu item and shows one at a time. The setters
 * swap a child through replaceImage, and a change of picture, highlight or enabled flag ends in
 * updateImagesVisibility. That method works out the picture to show from the current state, so the
 * order of the changes does not matter.
 */
#include "engine/ui/MenuItemSprite.h"

#include "engine/base/Log.h"

namespace engine {

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback)
{
    return createAutoreleased<MenuItemSprite>(normal, selected, disabled, std::move(callback));
}

bool MenuItemSprite::init(Node* normal, Node* selected, Node* disabled, Callback callback)
{
    if (normal == nullptr) {
        log("MenuItemSprite: no normal picture");
        return false;
    }
    MenuItem::init(std::move(callback));
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::replaceImage(RefPtr<Node>& slot, Node* image)
{
    if (slot.get() == image) {
        return;
    }
    if (slot) {
        removeChild(slot.get(), true);
    }
    // The slot takes its reference before the picture leaves its old parent, which may have held
    // the last one.
    slot = image;
    if (image != nullptr) {
        if (image->getParent() != nullptr) {
            image->removeFromParent(false);
        }
        image->setAnchorPoint(Vec2::zero());
        image->setPosition(Vec2::zero());
        addChild(image);
    }
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image)
{
    if (image == nullptr) {
        log("MenuItemSprite: the normal picture cannot be removed");
        return;
    }
    replaceImage(m_normal, image);
    setContentSize(image->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image)
{
    replaceImage(m_selectedImage, image);
}

void MenuItemSprite::setDisabledImage(Node* image)
{
    replaceImage(m_disabled, image);
}

void MenuItemSprite::selected()
{
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected()
{
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled)
{
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility()
{
    Node* shown = m_normal.get();
    // Disabled wins over highlighted: an item disabled under the finger shows its disabled
    // picture, or the normal one if it has none, but not the selected one.
    if (!isEnabled() && m_disabled) {
        shown = m_disabled.get();
    } else if (isEnabled() && isSelected() && m_selectedImage) {
        shown = m_selectedImage.get();
    }
    for (Node* image : {m_normal.get(), m_selectedImage.get(), m_disabled.get()}) {
        if (image != nullptr) {
            image->setVisible(image == shown);
        }
    }
}

} // namespace engine
