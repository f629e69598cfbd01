// The shared, immutable handle to a Descriptor, used wherever one Descriptor
// sits inside another (attribute guards, container element labels). Declared
// apart so the parts of a Descriptor can name it before it is complete.
#pragma once

#include <memory>

namespace tarnwick::descr {

struct Descriptor;
using DescriptorRef = std::shared_ptr<const Descriptor>;

}  // namespace tarnwick::descr
