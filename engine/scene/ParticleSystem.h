// A gravity-mode particle emitter, usually loaded from a property-list definition: particles are
// born at a rate for a duration, fly, fall, grow or shrink and change colour until their life ends.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace engine {

class ParticleSystem : public Node {
public:
    // Where living particles are kept while the emitter moves. Free: they stay where they were
    // born in the world. Relative: they follow the emitter's parent. Grouped: they follow the emitter.
    enum class PositionType { Free, Relative, Grouped };

    // What a definition file holds. Angles in degrees (0 right, counter-clockwise), times in
    // seconds, sizes in points, colours 0..1; a duration of -1 emits for ever, an end size of -1
    // keeps the start size.
    struct Config {
        float duration = -1.0f;
        float maxParticles = 0.0f;
        float emissionRate = 0.0f; // 0: maxParticles / life
        float life = 1.0f, lifeVar = 0.0f;
        float angle = 0.0f, angleVar = 0.0f;
        float speed = 0.0f, speedVar = 0.0f;
        float gravityX = 0.0f, gravityY = 0.0f;
        float radialAccel = 0.0f, radialAccelVar = 0.0f;
        float tangentialAccel = 0.0f, tangentialAccelVar = 0.0f;
        float startSize = 1.0f, startSizeVar = 0.0f;
        float endSize = -1.0f, endSizeVar = 0.0f;
        float startSpin = 0.0f, startSpinVar = 0.0f;
        float endSpin = 0.0f, endSpinVar = 0.0f;
        Color4F startColor{1.0f, 1.0f, 1.0f, 1.0f}, startColorVar{0.0f, 0.0f, 0.0f, 0.0f};
        Color4F endColor{1.0f, 1.0f, 1.0f, 1.0f}, endColorVar{0.0f, 0.0f, 0.0f, 0.0f};
        float sourceX = 0.0f, sourceY = 0.0f;
        float posVarX = 0.0f, posVarY = 0.0f;
        float blendSource = 1.0f; // GL factors as numbers
        float blendDestination = 771.0f;
        float emitterType = 0.0f;
        float positionType = 0.0f;
    };

    ParticleSystem() = default;
    // nullptr (logged) when the file cannot be read or is not a definition.
    static ParticleSystem* create(const std::string& plistFile);
    // An emitter set up in code, with room for that many particles.
    static ParticleSystem* createWithConfig(const Config& config, Texture2D* texture);
    bool init(const std::string& plistFile);
    bool init(const Config& config, Texture2D* texture);

    // Emission: stop lets the living particles die out; reset starts afresh with none.
    void stopSystem();
    void resetSystem();
    // Still emitting.
    bool isActive() const { return m_active; }
    size_t getParticleCount() const { return m_particles.size(); }
    bool isFull() const { return m_particles.size() >= m_total; }
    // Removes itself from its parent once it has stopped and its last particle has died.
    void setAutoRemoveOnFinish(bool remove) { m_autoRemove = remove; }
    bool isAutoRemoveOnFinish() const { return m_autoRemove; }

    void setTotalParticles(size_t total);
    size_t getTotalParticles() const { return m_total; }
    void setEmissionRate(float perSecond) { m_config.emissionRate = perSecond; }
    float getEmissionRate() const;
    void setDuration(float seconds) { m_config.duration = seconds; }
    float getDuration() const { return m_config.duration; }
    void setLife(float seconds) { m_config.life = seconds; }
    void setLifeVar(float seconds) { m_config.lifeVar = seconds; }
    void setGravity(const Vec2& gravity);
    Vec2 getGravity() const { return Vec2(m_config.gravityX, m_config.gravityY); }
    void setSpeed(float speed) { m_config.speed = speed; }
    void setAngle(float degrees) { m_config.angle = degrees; }
    void setStartSize(float size) { m_config.startSize = size; }
    void setEndSize(float size) { m_config.endSize = size; }
    void setStartColor(const Color4F& color) { m_config.startColor = color; }
    void setEndColor(const Color4F& color) { m_config.endColor = color; }
    // Particles are born within +/- this of the source position.
    void setPosVar(const Vec2& variance);
    Vec2 getPosVar() const { return Vec2(m_config.posVarX, m_config.posVarY); }
    // The emitter's offset inside the node.
    void setSourcePosition(const Vec2& position);
    Vec2 getSourcePosition() const { return Vec2(m_config.sourceX, m_config.sourceY); }
    void setPositionType(PositionType type) { m_positionType = type; }
    PositionType getPositionType() const { return m_positionType; }
    const Config& getConfig() const { return m_config; }

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture.get(); }
    // As given (for straight-alpha colours); drawing adapts it to premultiplied pictures.
    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

private:
    struct Particle {
        Vec2 pos;    // from the emitter's origin at birth
        Vec2 origin; // where that origin was (world or parent space, by position type)
        Vec2 dir;
        float radialAccel = 0.0f;
        float tangentialAccel = 0.0f;
        Color4F color;
        Color4F deltaColor;
        float size = 0.0f;
        float deltaSize = 0.0f;
        float spin = 0.0f;
        float deltaSpin = 0.0f;
        float timeToLive = 0.0f;
    };

    void applyConfig();
    bool loadTexture(const std::string& plistFile, const std::string& fileName, const std::string& imageData);
    void emit();
    void addParticle();
    Vec2 currentOrigin() const;
    // Uniform in [-1, 1].
    float random11();

    Config m_config;
    PositionType m_positionType = PositionType::Free;
    std::vector<Particle> m_particles;
    size_t m_total = 0;
    float m_emitCounter = 0.0f;
    float m_elapsed = 0.0f;
    bool m_active = true;
    bool m_autoRemove = false;
    RefPtr<Texture2D> m_texture;
    BlendFunc m_blend = BlendFunc::premultiplied();
    std::minstd_rand m_random; // its own, so that effects never shift the game's random draws
};

} // namespace engine
