<g stroke="#4a2c12" stroke-width="4" stroke-linejoin="round" stroke-linecap="round">
  <path d="M -22 -24 L -9 -10 L 0 -30 L 9 -10 L 22 -24 Q 28 10 16 20 Q 0 30 -16 20 Q -28 10 -22 -24 Z" fill="{{pur_c}}"/>
  <path d="M -9 -10 Q -8 8 0 24 M 9 -10 Q 8 8 0 24" fill="none" stroke="{{pur_d}}" stroke-width="3"/>
  <ellipse cx="-13" cy="-4" rx="4" ry="9" fill="#ffffff" fill-opacity="0.45" stroke="none"/>
</g>
