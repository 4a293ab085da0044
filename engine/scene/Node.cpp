/*
 * Holds the scene tree: ownership and order of children, transforms, inherited colour and opacity,
 * and the hooks that bring nodes on and off stage. A parent retains its children while each child
 * points back without owning. Adding or removing a child under a running parent fires its hooks at
 * once, and onEnter and onExit pass down the tree. Timers and actions live in the Director's
 * scheduler and action manager, keyed by the node, and follow its running and paused flags. visit
 * walks the tree each frame, sorting children when needed and handing transform, opacity and
 * colour down to draw.
 */
#include "engine/scene/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// Shared by all nodes and raised on every attach or reorder, so a larger number means a later
// arrival.
unsigned long s_arrivalCounter = 0;

Scheduler* scheduler()
{
    return Director::getInstance()->getScheduler();
}

ActionManager* actions()
{
    return Director::getInstance()->getActionManager();
}

uint8_t multiply(uint8_t a, uint8_t b)
{
    // Adding 127 rounds to nearest. 255 leaves the other value unchanged, which visit relies on
    // when nothing cascades; 128 times 128 gives 64.
    return static_cast<uint8_t>((static_cast<unsigned>(a) * b + 127) / 255);
}

Color3B multiply(const Color3B& a, const Color3B& b)
{
    return {multiply(a.r, b.r), multiply(a.g, b.g), multiply(a.b, b.b)};
}

} // namespace

Node* Node::create()
{
    return createAutoreleased<Node>();
}

Node::Node() = default;

Node::~Node()
{
    for (Node* child : m_children) {
        // Someone else may still hold the child, so its parent pointer is cleared before this
        // node's reference is given up.
        child->m_parent = nullptr;
        child->release();
    }
    m_children.clear();
    // A node dropped without cleanup must not leave call-backs that point at it.
    Director* director = Director::getInstance();
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getActionManager()->forgetTarget(this);
}

std::string Node::getClassName() const
{
    // typeid on the object gives its dynamic class, so subclasses report their own name without
    // overriding this. The demangled text is allocated with malloc, hence the free.
    // "engine::LayerColor" comes back as "LayerColor"; if demangling fails, the raw name is used.
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// ---- children ----

void Node::addChild(Node* child)
{
    // The arguments are read before the last overload can reject a null child, so null has to be
    // handled here too.
    addChild(child, child != nullptr ? child->m_zOrder : 0, child != nullptr ? child->m_tag : kInvalidTag);
}

void Node::addChild(Node* child, int zOrder)
{
    addChild(child, zOrder, child != nullptr ? child->m_tag : kInvalidTag);
}

void Node::addChild(Node* child, int zOrder, int tag)
{
    if (child == nullptr) {
        log("Node::addChild: the child is null");
        return;
    }
    // A child is not moved from one parent to another: it must be removed from the old one first,
    // or the call does nothing but log.
    if (child->m_parent != nullptr) {
        log("Node::addChild: the child already has a parent");
        return;
    }
    if (child == this) {
        log("Node::addChild: a node cannot be its own child");
        return;
    }
    attachChild(child, zOrder, tag);
}

void Node::attachChild(Node* child, int zOrder, int tag)
{
    child->retain();
    child->m_parent = this;
    child->m_zOrder = zOrder;
    child->m_tag = tag;
    child->m_orderOfArrival = ++s_arrivalCounter;
    m_children.push_back(child);
    m_childrenSorted = false;
    // A running parent brings the child on stage at once, after the links and order are set so
    // that its hooks can use them. The second hook follows only if the parent has already had its
    // own; otherwise the child gets it when the parent does.
    if (m_running) {
        child->onEnter();
        if (m_transitionFinished) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::detachChild(size_t index, bool cleanup)
{
    Node* child = m_children[index];
    // The exit hooks run while the parent pointer is still set, so they can reach the parent.
    if (child->m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the child's timers and actions stay registered, paused by onExit, and go on
    // when it enters a stage again.
    if (cleanup) {
        child->cleanup();
    }
    // The hooks may have changed the list; find the child again.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) {
        m_children.erase(it);
    }
    child->m_parent = nullptr;
    // This may destroy the child, so it comes last.
    child->release();
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (child == nullptr) {
        return;
    }
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) {
        return;
    }
    detachChild(static_cast<size_t>(it - m_children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    Node* child = getChildByTag(tag);
    if (child == nullptr) {
        log("Node::removeChildByTag: no child with tag %d", tag);
        return;
    }
    removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup)
{
    // Testing for empty each time, instead of counting, copes with hooks that add or remove
    // siblings on the way.
    while (!m_children.empty()) {
        detachChild(m_children.size() - 1, cleanup);
    }
}

void Node::removeFromParent(bool cleanup)
{
    if (m_parent != nullptr) {
        // If the parent held the last reference, this node is destroyed in the call; callers must
        // not use it afterwards without a reference of their own.
        m_parent->removeChild(this, cleanup);
    }
}

void Node::reorderChild(Node* child, int zOrder)
{
    if (child == nullptr || child->m_parent != this) {
        return;
    }
    child->m_zOrder = zOrder;
    // A new arrival number puts the child last among those of equal z, even if its z does not
    // change: with A and B both at 0, reordering A to 0 draws B, then A.
    child->m_orderOfArrival = ++s_arrivalCounter;
    m_childrenSorted = false;
}

void Node::setLocalZOrder(int zOrder)
{
    if (m_parent != nullptr) {
        m_parent->reorderChild(this, zOrder);
        return;
    }
    m_zOrder = zOrder;
}

void Node::sortChildrenIfNeeded() const
{
    if (m_childrenSorted) {
        return;
    }
    // std::sort does not keep equal elements in order, so the arrival number decides ties and
    // children of one z stay in the order they came.
    std::sort(m_children.begin(), m_children.end(), [](const Node* a, const Node* b) {
        if (a->m_zOrder != b->m_zOrder) {
            return a->m_zOrder < b->m_zOrder;
        }
        return a->m_orderOfArrival < b->m_orderOfArrival;
    });
    m_childrenSorted = true;
}

const std::vector<Node*>& Node::getChildren() const
{
    sortChildrenIfNeeded();
    // This is the live list, not a copy: adding or removing children while iterating over it
    // invalidates the iterators. The lifecycle hooks iterate over a snapshot for that reason.
    return m_children;
}

Node* Node::getChildByTag(int tag) const
{
    // With duplicate tags, the one drawn first wins.
    for (Node* child : getChildren()) {
        if (child->m_tag == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    for (Node* child : getChildren()) {
        if (child->m_name == name) {
            return child;
        }
    }
    return nullptr;
}

// ---- geometry ----

void Node::setPosition(const Vec2& position)
{
    m_position = position;
}

void Node::setAnchorPoint(const Vec2& anchor)
{
    m_anchorPoint = anchor;
}

Vec2 Node::getAnchorPointInPoints() const
{
    return {m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height};
}

void Node::ignoreAnchorPointForPosition(bool ignore)
{
    m_ignoreAnchor = ignore;
}

void Node::setContentSize(const Size& size)
{
    m_contentSize = size;
}

void Node::setScale(float scale)
{
    m_scaleX = scale;
    m_scaleY = scale;
}

void Node::setScale(float scaleX, float scaleY)
{
    m_scaleX = scaleX;
    m_scaleY = scaleY;
}

void Node::setScaleX(float scaleX)
{
    m_scaleX = scaleX;
}

void Node::setScaleY(float scaleY)
{
    m_scaleY = scaleY;
}

void Node::setRotation(float degrees)
{
    m_rotation = degrees;
}

void Node::setTurnAngles(float aroundVertical, float aroundHorizontal)
{
    m_turnVertical = aroundVertical;
    m_turnHorizontal = aroundHorizontal;
}

namespace {

// cos of an angle in degrees, exact at multiples of 90 so that whole turns leave no trace.
float cosDegrees(float degrees)
{
    // fmod keeps the sign, so -90 stays -90 and becomes 270 by the addition below.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) {
        wrapped += 360.0f;
    }
    if (wrapped == 0.0f) {
        return 1.0f;
    }
    if (wrapped == 90.0f || wrapped == 270.0f) {
        return 0.0f;
    }
    if (wrapped == 180.0f) {
        return -1.0f;
    }
    return std::cos(wrapped * static_cast<float>(M_PI) / 180.0f);
}

} // namespace

AffineTransform Node::getNodeToParentTransform() const
{
    Vec2 anchor = getAnchorPointInPoints();
    float sx = m_scaleX;
    float sy = m_scaleY;
    if (m_turnVertical != 0.0f) {
        // A turn out of the plane is shown as a narrowing by the cosine: 60 degrees halves the
        // width, 90 leaves none, and beyond that the negative scale mirrors the node.
        sx *= cosDegrees(m_turnVertical);
    }
    if (m_turnHorizontal != 0.0f) {
        sy *= cosDegrees(m_turnHorizontal);
    }
    // The spot in the parent where the anchor lands. When the anchor is ignored, the position
    // names the lower-left corner of the unscaled node, yet scale and rotation still turn about
    // the anchor.
    Vec2 place = m_ignoreAnchor ? m_position + anchor : m_position;
    // Fast path for the common unrotated node.
    if (m_rotation == 0.0f) {
        AffineTransform t;
        t.a = sx;
        t.d = sy;
        // Equals the full chain below with no rotation. A 100 x 50 node anchored at its middle, at
        // (200, 100) with scale 2, gets tx = 200 - 50 * 2 = 100 and ty = 100 - 25 * 2 = 50.
        t.tx = place.x - anchor.x * sx;
        t.ty = place.y - anchor.y * sy;
        return t;
    }
    // The order matters: the anchor is moved to the origin first so that scale and rotation leave
    // it in place, and only then is it carried to its spot in the parent.
    return AffineTransform::translation(-anchor.x, -anchor.y)
        .then(AffineTransform::scale(sx, sy))
        .then(AffineTransform::rotationDegreesClockwise(m_rotation))
        .then(AffineTransform::translation(place.x, place.y));
}

AffineTransform Node::getParentToNodeTransform() const
{
    return getNodeToParentTransform().inverted();
}

AffineTransform Node::getNodeToWorldTransform() const
{
    AffineTransform t = getNodeToParentTransform();
    // Climbs to the root on every call, so the result reflects ancestors moved since the last
    // frame.
    for (const Node* p = m_parent; p != nullptr; p = p->m_parent) {
        t = t.then(p->getNodeToParentTransform());
    }
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const
{
    return getNodeToWorldTransform().inverted();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const
{
    return getNodeToParentTransform().applyToRect(Rect(0.0f, 0.0f, m_contentSize.width, m_contentSize.height));
}

bool Node::isVisibleInTree() const
{
    const Node* root = this;
    for (const Node* n = this; n != nullptr; n = n->m_parent) {
        if (!n->m_visible) {
            return false;
        }
        root = n;
    }
    // After the loop root is the topmost ancestor, or the node itself if it has no parent. The
    // cast gives null when that is not a Scene.
    auto* scene = dynamic_cast<const Scene*>(root);
    return !Director::getInstance()->isHiddenByFade(scene);
}

// ---- colour ----

uint8_t Node::getDisplayedOpacity() const
{
    // The climb ends at the first parent that does not cascade. This matches what visit computes
    // on the way down, but works at any time and not only after a draw.
    if (m_parent == nullptr || !m_parent->m_cascadeOpacity) {
        return m_opacity;
    }
    return multiply(m_opacity, m_parent->getDisplayedOpacity());
}

Color3B Node::getDisplayedColor() const
{
    if (m_parent == nullptr || !m_parent->m_cascadeColor) {
        return m_color;
    }
    return multiply(m_color, m_parent->getDisplayedColor());
}

// ---- lifecycle ----

namespace {

// The children as they are now, kept alive while hooks run that may change the list.
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& children)
{
    return {children.begin(), children.end()};
}

} // namespace

void Node::onEnter()
{
    m_transitionFinished = false;
    // Set before the children are visited, so a child added by one of their hooks is entered by
    // attachChild. The test in the loop then keeps a child from entering twice and skips one that
    // a hook has removed.
    m_running = true;
    for (auto& child : snapshot(getChildren())) {
        if (child->m_parent == this && !child->m_running) {
            child->onEnter();
        }
    }
    // Needs the running flag set above, or it would return before waking timers and actions. It
    // also clears a pause that was asked for while the node was off stage.
    resume();
}

void Node::onEnterTransitionDidFinish()
{
    m_transitionFinished = true;
    for (auto& child : snapshot(getChildren())) {
        if (child->m_parent == this && child->m_running) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::onExitTransitionDidStart()
{
    for (auto& child : snapshot(getChildren())) {
        if (child->m_parent == this) {
            child->onExitTransitionDidStart();
        }
    }
}

void Node::onExit()
{
    // Off stage nothing of the node runs; onEnter resumes it.
    pause();
    // Cleared before the children leave, so a child added by an exit hook is not brought on stage
    // under a parent that is going.
    m_running = false;
    m_transitionFinished = false;
    for (auto& child : snapshot(getChildren())) {
        if (child->m_parent == this && child->m_running) {
            child->onExit();
        }
    }
}

void Node::cleanup()
{
    // Stops the actions and timers of the whole subtree; the children stay attached.
    stopAllActions();
    unscheduleAllCallbacks();
    for (auto& child : snapshot(getChildren())) {
        child->cleanup();
    }
}

// ---- timers ----

void Node::schedule(std::function<void(float)> callback, const std::string& key)
{
    schedule(std::move(callback), key, 0.0f, Scheduler::kRepeatForever, 0.0f);
}

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval)
{
    schedule(std::move(callback), key, interval, Scheduler::kRepeatForever, 0.0f);
}

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval, unsigned int repeat,
                    float delay)
{
    // Off stage or paused, the timer is registered paused and waits for resume, which onEnter
    // calls. The other schedule calls and runAction follow the same rule.
    scheduler()->schedule(std::move(callback), this, key, interval, repeat, delay, !m_running || m_paused);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key)
{
    scheduler()->scheduleOnce(std::move(callback), this, key, delay, !m_running || m_paused);
}

void Node::unschedule(const std::string& key)
{
    scheduler()->unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const
{
    return scheduler()->isScheduled(this, key);
}

void Node::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority)
{
    // The callback holds a bare pointer to this node, which is why the destructor unschedules
    // everything for it.
    scheduler()->scheduleUpdate([this](float dt) { update(dt); }, this, priority, !m_running || m_paused);
}

void Node::unscheduleUpdate()
{
    scheduler()->unscheduleUpdate(this);
}

void Node::unscheduleAllCallbacks()
{
    Scheduler* s = scheduler();
    // The pause state is read before the timers go and set again afterwards, so clearing them does
    // not leave a paused node unpaused in the scheduler.
    bool paused = s->isTargetPaused(this);
    s->unscheduleAllForTarget(this);
    if (paused) {
        s->pauseTarget(this);
    }
}

// ---- actions ----

Action* Node::runAction(Action* action)
{
    if (action == nullptr) {
        log("Node::runAction: the action is null");
        return nullptr;
    }
    actions()->addAction(action, this, !m_running || m_paused);
    return action;
}

void Node::stopAction(Action* action)
{
    actions()->removeAction(action);
}

void Node::stopAllActions()
{
    actions()->removeAllActionsFromTarget(this);
}

void Node::stopActionByTag(int tag)
{
    actions()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const
{
    return actions()->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const
{
    return actions()->getNumberOfRunningActionsInTarget(this);
}

void Node::pause()
{
    // Pauses this node alone; children keep running unless they are paused themselves. The flag
    // also makes timers and actions added later start paused.
    m_paused = true;
    scheduler()->pauseTarget(this);
    actions()->pauseTarget(this);
}

void Node::resume()
{
    m_paused = false;
    if (!m_running) {
        return; // takes effect when the node comes on stage
    }
    scheduler()->resumeTarget(this);
    actions()->resumeTarget(this);
}

// ---- drawing ----

void Node::visit(Renderer* renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                 const Color3B& parentColor)
{
    // Skips the whole subtree, so the draw colour and opacity of the nodes in it keep their last
    // values.
    if (!m_visible) {
        return;
    }
    AffineTransform world = getNodeToParentTransform().then(parentToWorld);
    // Stored before draw runs, since subclasses read the combined values there instead of their
    // own opacity and colour.
    m_drawOpacity = multiply(m_opacity, parentOpacity);
    m_drawColor = multiply(m_color, parentColor);
    // 255 and white are neutral in multiply, so without cascading the children see only their own
    // values.
    uint8_t passOpacity = m_cascadeOpacity ? m_drawOpacity : 255;
    Color3B passColor = m_cascadeColor ? m_drawColor : Color3B::white();

    sortChildrenIfNeeded();
    size_t i = 0;
    // Children with negative z are drawn behind the node's own content. The second loop carries on
    // from the same index with the rest, which the sort has placed after them.
    for (; i < m_children.size() && m_children[i]->m_zOrder < 0; ++i) {
        m_children[i]->visit(renderer, world, passOpacity, passColor);
    }
    draw(renderer, world);
    for (; i < m_children.size(); ++i) {
        m_children[i]->visit(renderer, world, passOpacity, passColor);
    }
}

} // namespace engine
