// placeholder until the image object lands
namespace qarn_base_placeholder {}
