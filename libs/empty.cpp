// The translation unit of drlBolviJni in a component build that leaves out every part of it: the
// library then carries only the support core and exports nothing.
