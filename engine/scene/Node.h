// The scene-graph element: a transform, children ordered by z then insertion, colour and opacity,
// lifecycle hooks, timers and actions that run only while the node is on stage.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace engine {

class Action;
class Renderer;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    Node();
    static Node* create();
    bool init() { return true; }
    ~Node() override;

    // The class name of the dynamic type, without namespaces ("GameSelectLayer").
    virtual std::string getClassName() const;

    // Children. addChild retains; a child added to a running node enters at once.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    // cleanup stops the child's actions and timers (and those of its subtree).
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    // Moves the child to the given z; it goes last among the children of that z.
    void reorderChild(Node* child, int zOrder);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // In drawing order (z, then the order they were added).
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }

    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    int getLocalZOrder() const { return m_zOrder; }
    // Same as reorderChild on the parent (or just stores it without one).
    void setLocalZOrder(int zOrder);
    void* getUserData() const { return m_userData; }
    void setUserData(void* data) { m_userData = data; }
    // A retained object that lives as long as the node (or until replaced).
    Ref* getUserObject() const { return m_userObject.get(); }
    void setUserObject(Ref* object) { m_userObject = object; }

    // Geometry, in the parent's points.
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    // Normalised: (0, 0) lower left, (1, 1) upper right.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    // When set, the position places the lower-left corner (layers and scenes); rotation and scale
    // still turn about the anchor.
    void ignoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchor; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }
    void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    void setScaleX(float scaleX);
    void setScaleY(float scaleY);
    // The x scale (the y scale may differ; ask getScaleY).
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Degrees, positive turns clockwise on screen.
    void setRotation(float degrees);
    float getRotation() const { return m_rotation; }
    // A turn about the vertical (y) and horizontal (x) axes in degrees, drawn flat: the picture is
    // squeezed by the cosine of the angle and mirrored past 90 degrees.
    void setTurnAngles(float aroundVertical, float aroundHorizontal);
    float getTurnAroundVertical() const { return m_turnVertical; }
    float getTurnAroundHorizontal() const { return m_turnHorizontal; }
    virtual void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    // Visible itself and every ancestor visible, and not in the scene a fade hides just now:
    // what a touch may hit.
    bool isVisibleInTree() const;

    // Colour and opacity. The displayed values are the node's own times its parent's displayed
    // values when the parent cascades, the node's own otherwise.
    virtual void setOpacity(uint8_t opacity) { m_opacity = opacity; }
    uint8_t getOpacity() const { return m_opacity; }
    virtual void setColor(const Color3B& color) { m_color = color; }
    const Color3B& getColor() const { return m_color; }
    uint8_t getDisplayedOpacity() const;
    Color3B getDisplayedColor() const;
    void setCascadeOpacityEnabled(bool enabled) { m_cascadeOpacity = enabled; }
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    void setCascadeColorEnabled(bool enabled) { m_cascadeColor = enabled; }
    bool isCascadeColorEnabled() const { return m_cascadeColor; }

    // Transforms.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // As above, with node points measured from the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // The content rectangle in the parent's space (axis-aligned around the transformed corners).
    Rect getBoundingBox() const;

    // Lifecycle, propagated to the children. Overrides call the base first.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    bool isRunning() const { return m_running; }
    // Stops the node's actions and timers, and those of its subtree.
    virtual void cleanup();

    // Timers (on the scene clock, keyed per node). repeat counts the firings after the first.
    void schedule(std::function<void(float)> callback, const std::string& key);
    void schedule(std::function<void(float)> callback, const std::string& key, float interval);
    void schedule(std::function<void(float)> callback, const std::string& key, float interval, unsigned int repeat,
                  float delay);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void unscheduleAllCallbacks();
    virtual void update(float dt) {}

    // Actions.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // Pauses the node's own timers and actions (not its children's); resume takes effect on stage.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

    // Drawing: visit draws the subtree in painter's order (children below zero, self, the rest).
    virtual void visit(Renderer* renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                       const Color3B& parentColor);
    virtual void draw(Renderer* renderer, const AffineTransform& nodeToWorld) {}
    // A rectangle of the node's own space where its drawing, at full opacity, leaves not a pixel of
    // what is below showing; empty when there is none (the default).
    virtual Rect getOpaqueInterior() const { return Rect(); }

protected:
    void sortChildrenIfNeeded() const;
    void attachChild(Node* child, int zOrder, int tag);
    void detachChild(size_t index, bool cleanup);
    // The values visit computed for this frame's draw.
    uint8_t m_drawOpacity = 255;
    Color3B m_drawColor;

private:
    Node* m_parent = nullptr;              // not owned
    mutable std::vector<Node*> m_children; // retained
    mutable bool m_childrenSorted = true;
    unsigned long m_orderOfArrival = 0;
    int m_tag = kInvalidTag;
    int m_zOrder = 0;
    std::string m_name;
    void* m_userData = nullptr;
    RefPtr<Ref> m_userObject;

    Vec2 m_position;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_rotation = 0.0f;
    float m_turnVertical = 0.0f;
    float m_turnHorizontal = 0.0f;
    bool m_ignoreAnchor = false;
    bool m_visible = true;

    uint8_t m_opacity = 255;
    Color3B m_color;
    bool m_cascadeOpacity = false;
    bool m_cascadeColor = false;

    bool m_running = false;
    bool m_transitionFinished = false;
    bool m_paused = false;
};

} // namespace engine
