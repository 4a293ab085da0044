/*
 * Looks at the live scene and works out which gesture a waiting child could make next, returned as
 * a list of steps or as an empty gesture when nothing fits. find picks the case: layers lying over
 * the screen are searched first, then the type of the screen itself decides. The helpers below it
 * filter nodes by visibility, position and readiness, and turn them into world coordinates for
 * taps, drags and strokes. Nothing is stored between calls; the caller's count of hints already
 * shown makes successive hints move on to other targets. Being blocked by a dialog or transition
 * is a separate question, which find does not ask.
 */
#include "Classes/Scene/IdleHintTargets.h"

#include "Classes/Care/CareLayer.h"
#include "Classes/Care/CareRoleLayer.h"
#include "Classes/Component/FadeSprite.h"
#include "Classes/Component/ItemBase.h"
#include "Classes/Component/RectMenu.h"
#include "Classes/Component/TargetRectMoveItem.h"
#include "Classes/Component/TouchItem.h"
#include "Classes/Dress/DressLayer.h"
#include "Classes/Fun/Barrier.h"
#include "Classes/Fun/BarrierLayer.h"
#include "Classes/Fun/HopGameLayer.h"
#include "Classes/Rescue/RescueLayer.h"
#include "Classes/Rescue/RescueRoleLayer.h"
#include "Classes/Reward/GameOverBoard.h"
#include "Classes/Scene/ButtonsLayer.h"
#include "Classes/Scene/GameLayerBase.h"
#include "Classes/Scene/GameManager.h"
#include "Classes/Scene/GameSelectLayer.h"
#include "Classes/Scene/HomeScene.h"
#include "Classes/Work/BeeHomeLayer.h"
#include "Classes/Work/PickFlowerLayer.h"
#include "Classes/Work/WorkLayer.h"
#include "Classes/util/DRScrollView.h"
#include "engine/core/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/MenuItemSprite.h"

#include <algorithm>
#include <cmath>
#include <vector>

using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

// A target this close to the window's edge is not offered: half of it could be cut off.
constexpr float kEdgeMargin = 20.0f;
// How far a colour stroke reaches either side of the hive's centre.
constexpr float kStrokeReach = 110.0f;

// Converts the middle of the content box, so the result holds whatever the node's anchor point and
// parents' scales are.
Vec2 centreOf(const Node* node)
{
    const engine::Size& size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width * 0.5f, size.height * 0.5f));
}

Rect worldBox(const Node* node)
{
    const engine::Size& size = node->getContentSize();
    const Vec2 a = node->convertToWorldSpace(Vec2::zero());
    const Vec2 b = node->convertToWorldSpace(Vec2(size.width, size.height));
    // Mirroring can swap the two corners; taking minimum and absolute difference keeps origin and
    // size valid for containsPoint.
    return Rect(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

bool onScreen(const Vec2& point)
{
    engine::Director* director = engine::Director::getInstance();
    const Vec2 origin = director->getVisibleOrigin();
    const engine::Size size = director->getVisibleSize();
    // With a visible area of 1024 by 768 at the origin, points from 20 to 1004 across and 20 to
    // 748 up are accepted.
    const Rect inner(origin.x + kEdgeMargin, origin.y + kEdgeMargin, size.width - 2.0f * kEdgeMargin,
                     size.height - 2.0f * kEdgeMargin);
    return inner.containsPoint(point);
}

bool shown(const Node* node)
{
    // Accepts null, so callers may pass a getter's result directly. Opacity counts as displayed,
    // so a node that has faded out is treated as absent.
    return node != nullptr && node->isRunning() && node->isVisibleInTree() && node->getDisplayedOpacity() > 0;
}

template<typename T>
T* findShown(Node* root)
{
    // An invisible node ends the search of its whole branch, since its children cannot be seen
    // either.
    if (root == nullptr || !root->isVisible()) {
        return nullptr;
    }
    // Parents are tested before children and the first match wins. A node of the right type that
    // is not shown does not stop the search below it.
    if (auto* found = dynamic_cast<T*>(root); found != nullptr && shown(found)) {
        return found;
    }
    for (Node* child : root->getChildren()) {
        if (T* found = findShown<T>(child)) {
            return found;
        }
    }
    return nullptr;
}

// The bar's buttons sit over a corner of some screens; a target under one is not offered.
bool underTheBar(GameLayerBase* screen, const Vec2& point)
{
    ButtonsLayer* bar = findShown<ButtonsLayer>(screen);
    if (bar == nullptr) {
        return false;
    }
    // Walks the bar with an explicit stack, leaving out hidden branches. A disabled menu item
    // still counts, because it covers the target all the same.
    std::vector<Node*> stack{bar};
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        if (!node->isVisible()) {
            continue;
        }
        if (dynamic_cast<engine::MenuItem*>(node) != nullptr && worldBox(node).containsPoint(point)) {
            return true;
        }
        for (Node* child : node->getChildren()) {
            stack.push_back(child);
        }
    }
    return false;
}

bool tappable(const Node* node)
{
    if (auto* item = dynamic_cast<const engine::MenuItem*>(node)) {
        // A menu can switch off all its items at once, so the parent is asked too; an item outside
        // a Menu depends on its own flag alone.
        auto* menu = dynamic_cast<const engine::Menu*>(item->getParent());
        return item->isEnabled() && (menu == nullptr || menu->isEnabled());
    }
    if (auto* button = dynamic_cast<const engine::Control*>(node)) {
        return button->isEnabled() && button->isTouchEnabled();
    }
    return false;
}

// The buttons and menu items inside a scroll strip's window that a child may tap now. The greyed
// ones (not won yet) lead away to a hopping game: offered only when nothing has been won.
std::vector<Node*> choicesIn(GameLayerBase* screen, engine::ScrollView* strip)
{
    std::vector<Node*> choices;
    std::vector<Node*> greyed;
    // An empty list covers a missing, hidden or container-less strip, so callers only need to test
    // for emptiness.
    if (!shown(strip) || strip->getContainer() == nullptr) {
        return choices;
    }
    const Vec2 corner = strip->convertToWorldSpace(Vec2::zero());
    const Vec2 far = strip->convertToWorldSpace(Vec2(strip->getViewSize().width, strip->getViewSize().height));
    // The strip's view in world points: entries scrolled out of it still exist in the container
    // and have to be left out.
    const Rect window(corner.x, corner.y, far.x - corner.x, far.y - corner.y);
    std::vector<Node*> stack{strip->getContainer()};
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        if (!node->isVisible()) {
            continue;
        }
        if (tappable(node)) {
            const Vec2 at = centreOf(node);
            // Full opacity marks a choice that is ready; anything fainter goes to the greyed list.
            if (window.containsPoint(at) && onScreen(at) && !underTheBar(screen, at)) {
                (node->getDisplayedOpacity() == 255 ? choices : greyed).push_back(node);
            }
            // A button is taken as a whole, so its inner pictures are not searched.
            continue;
        }
        const auto& children = node->getChildren();
        // Pushed in reverse so that the first child comes off the stack first. Candidates then
        // keep the container's order, which the stable sort below preserves for equal distances.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back(*it);
        }
    }
    std::vector<Node*>& offered = choices.empty() ? greyed : choices;
    // The middle of the strip first: clear of its ends and of whatever lies near them.
    const Vec2 middle(window.getMidX(), window.getMidY());
    std::stable_sort(offered.begin(), offered.end(), [&middle](const Node* a, const Node* b) {
        return centreOf(a).distance(middle) < centreOf(b).distance(middle);
    });
    return offered;
}

template<typename T>
T* pick(const std::vector<T*>& list, int shown)
{
    // Wraps around: with 3 candidates, count 7 gives index 1. The empty test must come first, as a
    // remainder by zero is undefined.
    return list.empty() ? nullptr : list[static_cast<size_t>(shown) % list.size()];
}

bool close(const Vec2& a, const Vec2& b)
{
    // Less than one unit apart on each axis, which tolerates the rounding left by a finished move.
    return std::fabs(a.x - b.x) < 1.0f && std::fabs(a.y - b.y) < 1.0f;
}

// The drag with a faint copy of the picture it moves, at the size that picture shows now.
IdleHintStep carryingPicture(const IdleHintStep& step, Node* node)
{
    auto* picture = dynamic_cast<engine::Sprite*>(node);
    if (auto* item = dynamic_cast<engine::MenuItemSprite*>(node)) {
        // A menu item is not a sprite itself; the picture to copy is its normal image.
        picture = dynamic_cast<engine::Sprite*>(item->getNormalImage());
    }
    if (picture == nullptr) {
        return step;
    }
    // A picture 100 wide that covers 60 in the world is copied at 0.6. The lower bound of 1
    // prevents division by zero for an empty picture.
    const float scale = worldBox(picture).size.width / std::fmax(1.0f, picture->getContentSize().width);
    return step.carrying(picture->getSpriteFrame(), scale);
}

// The tool carried from its place so that its working end lands on the mark, then rubbed there.
IdleHintGesture treatment(TargetRectMoveItem* tool, const std::vector<FadeSprite*>& marks)
{
    // A tool in motion would give a starting point that is out of date by the time the hint plays.
    if (!shown(tool) || tool->getNumberOfRunningActions() > 0) {
        return {};
    }
    // The first mark still shown is used, so the hint moves on as earlier ones fade out.
    for (FadeSprite* mark : marks) {
        if (!shown(mark)) {
            continue;
        }
        const Rect& area = tool->getActionRectLocal();
        const Vec2 tip = tool->convertToWorldSpace(
            Vec2(area.origin.x + area.size.width * 0.5f, area.origin.y + area.size.height * 0.5f));
        const Vec2 grip = centreOf(tool);
        // The finger holds the tool's centre, but the tip has to reach the mark, so the end point
        // is shifted by grip minus tip. Grip (200, 100), tip (170, 130) and mark (500, 400) give
        // an end at (530, 370), which brings the tip to exactly (500, 400).
        return {carryingPicture(IdleHintStep::dragAndRub(grip, centreOf(mark) + (grip - tip)), tool)};
    }
    return {};
}

IdleHintGesture forBoard(GameOverBoard* board)
{
    engine::MenuItem* next = board->getNextButton();
    // The board counts as entered once it has its full size and neither it nor the button layer is
    // animating; before that, the button's position may still change.
    const bool entered = std::fabs(board->getBoardSprite()->getScale() - 1.0f) < 0.01f &&
                         board->getBoardSprite()->getNumberOfRunningActions() == 0 &&
                         board->getButtonLayer()->getNumberOfRunningActions() == 0;
    if (!entered || !shown(next) || !tappable(next)) {
        return {};
    }
    return {IdleHintStep::tap(centreOf(next))};
}

IdleHintGesture forFlowers(PickFlowerLayer* game, int shown)
{
    std::vector<Node*> wanted;
    for (Node* child : game->getChildren()) {
        auto* flower = dynamic_cast<ItemBase*>(child);
        // Skips flowers that are still growing or moving. The global qualifier is needed because
        // the parameter shown hides the function of that name.
        if (flower == nullptr || !flower->isTouchable() || !::shown(flower) || flower->getScale() < 0.99f ||
            flower->getNumberOfRunningActions() > 0) {
            continue;
        }
        // The flower's user data holds a small number in the pointer itself, so it is cast back
        // and never dereferenced.
        const int kind = static_cast<int>(reinterpret_cast<intptr_t>(flower->getUserData()));
        if (PickFlowerLayer::_checkIfRightColor(kind, game->getTarget()) && onScreen(centreOf(flower))) {
            wanted.push_back(flower);
        }
    }
    Node* flower = pick(wanted, shown);
    return flower != nullptr ? IdleHintGesture{IdleHintStep::tap(centreOf(flower))} : IdleHintGesture{};
}

IdleHintGesture forBeeHome(GameLayerBase* screen, BeeHomeLayer* board, int shown)
{
    // The honey is being made: the workshop's board follows by itself.
    if (board->getHoneyPot() != nullptr) {
        return {};
    }
    Node* choice = pick(choicesIn(screen, board->getItemScroll()), shown);
    if (choice == nullptr) {
        return {};
    }
    const Vec2 hive = board->getHiveCentre();
    // Colour needs a stroke across the hive, 220 points wide and centred on it; the other
    // categories take a second tap on the hive.
    if (board->getCategory() == BeeHomeLayer::kColorCategory) {
        return {IdleHintStep::tap(centreOf(choice)),
                IdleHintStep::drag(hive - Vec2(kStrokeReach, 0.0f), hive + Vec2(kStrokeReach, 0.0f))};
    }
    return {IdleHintStep::tap(centreOf(choice)), IdleHintStep::tap(hive)};
}

IdleHintGesture forRescuePatient(RescueRoleLayer* patient)
{
    // The patient must have reached its place, otherwise tool and marks would be aimed at while it
    // is still moving.
    if (patient->isHealed() || !close(patient->getPatient()->getPosition(), patient->getPatientPlace())) {
        return {};
    }
    return treatment(patient->getTool(), patient->getOverlays());
}

IdleHintGesture forCarePatient(GameLayerBase* screen, CareRoleLayer* patient, int shown)
{
    if (!close(patient->getPatient()->getPosition(), patient->getPatientPlace())) {
        return {};
    }
    // Without a bandage strip the treatment works as it does for a rescue patient: tool to mark.
    if (patient->getBandageStrip() == nullptr) {
        return treatment(patient->getTool(), patient->getOverlays());
    }
    Node* tile = pick(choicesIn(screen, patient->getBandageStrip()), shown);
    // The emptiness test protects front(); the null it yields is then caught by shown.
    FadeSprite* wound = patient->getOverlays().empty() ? nullptr : patient->getOverlays().front();
    if (tile == nullptr || !::shown(wound)) {
        return {};
    }
    // Two steps on the same tile: tap it, then carry a copy of its picture to the wound.
    return {IdleHintStep::tap(centreOf(tile)),
            carryingPicture(IdleHintStep::drag(centreOf(tile), centreOf(wound)), tile)};
}

IdleHintGesture forDress(DressLayer* room, int shown)
{
    std::vector<Node*> categories = choicesIn(room, room->getCategoryStrip());
    std::vector<Node*> pieces = choicesIn(room, room->getItemStrip());
    if (categories.empty() || pieces.empty()) {
        return {};
    }
    // The category showing now, so the piece tapped next is one of its own.
    Node* category = categories.front();
    for (Node* button : categories) {
        if (button->getTag() == static_cast<int>(room->getCurrentPart())) {
            category = button;
        }
    }
    // Only the piece varies with the count; pick cannot return null here because pieces was found
    // non-empty above.
    return {IdleHintStep::tap(centreOf(category)), IdleHintStep::tap(centreOf(pick(pieces, shown)))};
}

IdleHintGesture forHopping(HopGameLayer* game)
{
    BarrierLayer* grid = game->getGrid();
    // A sinking bee or the ride at the finish: nothing to tap until the next game or the board.
    if (grid == nullptr || grid->isGameOver() || game->getHopCount() >= HopGameLayer::kWinningHops ||
        game->getVehicle() != nullptr) {
        return {};
    }
    Rect column;
    bool found = false;
    for (int col = 0; col < BarrierLayer::kColumns; ++col) {
        for (int row = 0; row < BarrierLayer::kRows; ++row) {
            Barrier* stone = grid->getBarrier(col, row);
            // Stones whose step equals their touchable step form the column that can be tapped
            // now.
            if (stone == nullptr || stone->getCurrentStep() != stone->getTouchableStep()) {
                continue;
            }
            if (stone->getNumberOfRunningActions() > 0) {
                return {}; // the grid is still stepping
            }
            const Rect box = worldBox(stone);
            // The first box is copied, not joined: a union with the default rectangle would
            // stretch the column towards the origin. Every touchable stone is included whatever
            // its kind, so the hint shows where to choose without giving away the answer.
            column = found ? column.unionWith(box) : box;
            found = true;
        }
    }
    if (!found || !onScreen(Vec2(column.getMidX(), column.getMidY()))) {
        return {};
    }
    return {IdleHintStep::column(column)};
}

// Running actions are not a reason to refuse here: the home screen's play button pulses without
// end and would otherwise never be offered. Null candidates are dropped by shown.
IdleHintGesture tapOneOf(GameLayerBase* screen, const std::vector<Node*>& candidates, int shown)
{
    std::vector<Node*> ready;
    for (Node* node : candidates) {
        if (::shown(node) && onScreen(centreOf(node)) && !underTheBar(screen, centreOf(node))) {
            ready.push_back(node);
        }
    }
    Node* target = pick(ready, shown);
    return target != nullptr ? IdleHintGesture{IdleHintStep::tap(centreOf(target))} : IdleHintGesture{};
}

template<typename T>
std::vector<Node*> nodesOf(const std::vector<engine::RefPtr<T>>& list)
{
    std::vector<Node*> nodes;
    for (const auto& node : list) {
        // Plain borrowed pointers, good for use within one call while the layer's RefPtrs keep the
        // nodes alive.
        nodes.push_back(node.get());
    }
    return nodes;
}

GameLayerBase* screenOf(Node* scene)
{
    if (scene == nullptr) {
        return nullptr;
    }
    // Takes the first game layer among the scene's direct children; deeper layers are left to
    // findShown.
    for (Node* child : scene->getChildren()) {
        if (auto* screen = dynamic_cast<GameLayerBase*>(child)) {
            return screen;
        }
    }
    return nullptr;
}

} // namespace

IdleHintGesture IdleHintTargets::find(Node* scene, int shown)
{
    GameLayerBase* screen = screenOf(scene);
    if (screen == nullptr || !screen->isRunning()) {
        return {};
    }
    // What lies over the screen comes first: the board, the flower game, a patient.
    if (auto* board = findShown<GameOverBoard>(screen)) {
        return forBoard(board);
    }
    if (auto* flowers = findShown<PickFlowerLayer>(screen)) {
        return forFlowers(flowers, shown);
    }
    if (auto* beeHome = findShown<BeeHomeLayer>(screen)) {
        return forBeeHome(screen, beeHome, shown);
    }
    if (auto* patient = findShown<RescueRoleLayer>(screen)) {
        return forRescuePatient(patient);
    }
    if (auto* patient = findShown<CareRoleLayer>(screen)) {
        return forCarePatient(screen, patient, shown);
    }
    if (auto* home = dynamic_cast<HomeScene*>(screen)) {
        // There is a single candidate, so the count is fixed at 0.
        return tapOneOf(screen, std::vector<Node*>{home->getPlayButton()}, 0);
    }
    if (auto* map = dynamic_cast<GameSelectLayer*>(screen)) {
        return tapOneOf(screen, nodesOf(map->getRooms()), shown);
    }
    if (auto* rescue = dynamic_cast<RescueLayer*>(screen)) {
        std::vector<Node*> bees;
        for (int i = 0; i < RescueLayer::kBeeCount; ++i) {
            // getBee's result is not tested here, because tapOneOf filters out null and hidden
            // nodes.
            bees.push_back(rescue->getBee(i));
        }
        return tapOneOf(screen, bees, shown);
    }
    if (auto* room = dynamic_cast<DressLayer*>(screen)) {
        return forDress(room, shown);
    }
    if (auto* workshop = dynamic_cast<WorkLayer*>(screen)) {
        return tapOneOf(screen, nodesOf(workshop->getHiveButtons()), shown);
    }
    if (auto* game = dynamic_cast<HopGameLayer*>(screen)) {
        return forHopping(game);
    }
    return {};
}

bool IdleHintTargets::isBlocked()
{
    // Either condition is enough: an open dialog takes the child's attention, and during a
    // transition the running scene is about to change or has not settled.
    return GameManager::getInstance()->getDialogIsShowing() || engine::Director::getInstance()->isInTransition();
}
