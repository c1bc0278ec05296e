#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a parent with ordered children, a
// transform and components. Objects are created and owned by their Scene.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class GameObject;
class Scene;

/// A 2D affine map (x' = a x + c y + tx, y' = b x + d y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine2 operator*(const Affine2& o) const;
    Affine2 inverse() const;
};

/// Position, rotation and scale relative to the parent. Rotation is in degrees: about z (in the
/// screen plane) and about y (180 mirrors the object left-right, as a turned character).
class Transform {
  public:
    Vec3 localPosition;
    float localRotationZ = 0;
    float localRotationY = 0;
    Vec3 localScale{1, 1, 1};

    /// World position (z is the sum of local z values).
    Vec3 position() const;
    void setPosition(Vec3 world);
    /// World rotation about z, in degrees.
    float rotationZ() const;
    /// Product of the scales up the hierarchy (x, y; rotations ignored).
    Vec2 lossyScale() const;
    /// Local-to-world map in the plane. Kept between calls and made again only when this
    /// object's local values or a parent's map changed (the fields are compared, so writing
    /// them directly is fine).
    Affine2 localToWorld() const { return world(); }
    Affine2 localMatrix() const;
    Vec2 transformPoint(Vec2 local) const { return localToWorld().apply(local); }
    Vec2 inverseTransformPoint(Vec2 world) const { return localToWorld().inverse().apply(world); }

    GameObject& gameObject() const { return *owner_; }

    /// Changes whenever the world map does (never 0): a cheap "did it move?" for callers that
    /// keep something placed by it.
    uint64_t worldVersion() const {
        world();
        return version_;
    }
    /// Times the map was made since creation (the cache's misses).
    uint64_t worldRebuilds() const { return rebuilds_; }

  private:
    friend class GameObject;
    const Affine2& world() const;
    GameObject* owner_ = nullptr;
    // The kept map, the local values and the parent map version it was made from.
    mutable Affine2 world_;
    mutable Vec3 madePosition_, madeScale_;
    mutable float madeRotationZ_ = 0, madeRotationY_ = 0;
    mutable const GameObject* madeParent_ = nullptr;
    mutable uint64_t madeParentVersion_ = 0;
    mutable uint64_t version_ = 0;  // 0: never made
    mutable uint64_t rebuilds_ = 0;
};

class GameObject : public Object {
  public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Scene& scene() const { return *scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Activity
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);
    void show() { setActive(true); }
    void hide() { setActive(false); }

    // Hierarchy
    GameObject* parent() const { return parent_; }
    /// Moves this object under `newParent` (null: a root), as its last child. With
    /// `worldPositionStays` the world position is kept, else the local values are.
    void setParent(GameObject* newParent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    /// The child at `index` in order; null if out of range.
    GameObject* child(size_t index) const {
        return index < children_.size() ? children_[index] : nullptr;
    }
    const std::vector<GameObject*>& children() const { return children_; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsLastSibling();
    void setAsFirstSibling();
    /// A direct child by name, or a path "A/B/C" of child names below this object (inactive
    /// children included, as a lookup of a known part of a template).
    GameObject* findChild(std::string_view nameOrPath) const;
    bool isDescendantOf(const GameObject& other) const;
    /// Path lookup among `level` and below (each segment a child name; all matches tried).
    static GameObject* findPathFrom(const std::vector<GameObject*>& level, std::string_view path,
                                    bool activeOnly);
    /// "Root/Child/This".
    std::string path() const;

    // Components
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) out.push_back(t);
        return out;
    }
    /// This object first, then its descendants in tree order.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (auto* t = g->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    Handle<GameObject> handle() { return Handle<GameObject>(this); }

    ~GameObject() override;

  private:
    friend class Scene;
    friend class Component;
    GameObject(Scene& scene, std::string name);
    void attach(std::unique_ptr<Component> c);
    void activationChanged(bool nowActive);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) out.push_back(t);
        for (auto* ch : children_) ch->collectInChildren<T>(out, includeInactive);
    }

    Scene* scene_;
    Transform transform_;
    bool activeSelf_ = true;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    double destroyAt_ = -1;  // game time of a delayed destroy, -1 for none
};

}  // namespace engine
