// The library whose build makes the precompiled header of the standard
// library that the product's libraries share; it holds nothing itself.
namespace ardo_pch {
int Anchor()
{
    return 0;
}
}  // namespace ardo_pch
