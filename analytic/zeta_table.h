// analytic/zeta_table.h - the stored values of zeta at the integers 2 to 65
// from which vDefineZetaArray fills ldZ.
#ifndef QUORVEL_ANALYTIC_ZETA_TABLE_H
#define QUORVEL_ANALYTIC_ZETA_TABLE_H

// Entry k (2 <= k <= 65) is the long double nearest zeta(k); entries 0 and 1
// are unused.  From k = 65 on zeta(k) - 1 < 2^-64 and the nearest long double
// is 1.
namespace quorvel {

extern const long double kZetaAtInteger[66];

}  // namespace quorvel

#endif
