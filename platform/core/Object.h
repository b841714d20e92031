#pragma once
#include <cstdint>
#include <memory>

namespace iw {

class Object;
struct LifeToken {
  Object* object = nullptr;
};

// Base of entities and components. References between them go through Ref<T>, which reads as
// null once the object is gone, so a stale reference is never a dangling pointer.
class Object {
 public:
  Object() : life_(std::make_shared<LifeToken>(LifeToken{this})) {}
  virtual ~Object() { life_->object = nullptr; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

 private:
  std::shared_ptr<LifeToken> life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : token_(p ? static_cast<const Object*>(p)->lifeToken() : nullptr) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

  T* get() const { return token_ && token_->object ? static_cast<T*>(token_->object) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { token_.reset(); }

 private:
  std::shared_ptr<LifeToken> token_;
};

}  // namespace iw
