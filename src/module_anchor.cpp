// Keeps the module archive non-empty while its parts are being written.
namespace pcp {
int moduleAnchor() { return 0; }
}
