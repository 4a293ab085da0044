/*
 * Builds a backdrop tile from a picture through the auto-releasing factory.
 */
#include "Classes/Fun/ListSprite.h"

ListSprite* ListSprite::create(const std::string& file)
{
    return engine::createAutoreleased<ListSprite>(file);
}
