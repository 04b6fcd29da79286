#pragma once
// Templates (prefabs): a name and a builder that fills a fresh object tree. Templates are not in any scene.
#include <functional>
#include <memory>
#include <string>

#include "platform/Math.h"

namespace engine {

class GameObject;
class Transform;

class Template {
  public:
    using Builder = std::function<void(GameObject& root)>;
    Template(std::string name, Builder build, Quaternion rotation = Quaternion::identity())
        : name_(std::move(name)), build_(std::move(build)), rotation_(rotation) {}

    const std::string& name() const { return name_; }
    // The rotation a fresh copy starts with.
    Quaternion rotation() const { return rotation_; }
    void Build(GameObject& root) const {
        if (build_) build_(root);
    }

  private:
    std::string name_;
    Builder build_;
    Quaternion rotation_;
};

using TemplateRef = std::shared_ptr<const Template>;

inline TemplateRef MakeTemplate(std::string name, Template::Builder build,
                                Quaternion rotation = Quaternion::identity()) {
    return std::make_shared<const Template>(std::move(name), std::move(build), rotation);
}

// A fresh copy named "<template name>(Clone)" in the active scene, awake once its whole tree is built.
GameObject& Instantiate(const TemplateRef& t, Transform* parent = nullptr);
GameObject& Instantiate(const TemplateRef& t, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
// A copy of an object made from a template: the template is built again. An object that did not come
// from a template cannot be copied (an error is logged and a bare object with its name is returned).
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);

}  // namespace engine
