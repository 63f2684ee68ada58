! Opens and closes a Fortran unit for the library writers that take a unit
! number (the Harwell-Boeing writer of the real dump).
subroutine sq3_open_write_unit(unit, name, namelen, ios) bind(C, name="sq3_open_write_unit")
  use iso_c_binding, only: c_int, c_char
  implicit none
  integer(c_int), value :: unit, namelen
  character(kind=c_char), intent(in) :: name(namelen)
  integer(c_int), intent(out) :: ios
  character(len=namelen) :: fname
  integer :: k
  do k = 1, namelen
    fname(k:k) = name(k)
  end do
  open(unit=unit, file=fname, status='REPLACE', action='WRITE', iostat=ios)
end subroutine sq3_open_write_unit

subroutine sq3_close_unit(unit) bind(C, name="sq3_close_unit")
  use iso_c_binding, only: c_int
  implicit none
  integer(c_int), value :: unit
  close(unit)
end subroutine sq3_close_unit
