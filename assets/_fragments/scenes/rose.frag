<g stroke="#4a2c12" stroke-width="4" stroke-linejoin="round" stroke-linecap="round">
  <path d="M -24 -6 Q -30 -26 -12 -27 Q 0 -36 12 -27 Q 30 -26 24 -6 Q 30 14 14 22 Q 0 30 -14 22 Q -30 14 -24 -6 Z" fill="{{rose_c}}"/>
  <path d="M -2 -5 Q 8 -12 12 -2 Q 14 10 0 12 Q -14 12 -15 -2 Q -14 -18 4 -19" fill="none" stroke="{{rose_d}}" stroke-width="4"/>
  <path d="M -24 -6 Q -12 4 -14 22 M 24 -6 Q 12 4 14 22" fill="none" stroke="{{rose_d}}" stroke-width="3"/>
  <ellipse cx="-10" cy="-18" rx="7" ry="4" fill="#ffffff" fill-opacity="0.45" stroke="none" transform="rotate(-25 -10 -18)"/>
</g>
