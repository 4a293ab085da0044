    <rect x="108" y="450" width="234" height="28" rx="12" fill="{{c2}}"/>
    <rect x="128" y="150" width="194" height="308" rx="26" fill="{{c1}}"/>
    <g fill="none" stroke="{{c3}}" stroke-width="5">
      <path d="M140 230 L310 230 M140 310 L310 310 M140 390 L310 390"/>
    </g>
    <path d="M92 168 L225 28 L358 168 Q225 196 92 168 Z" fill="{{c2}}"/>
    <circle cx="225" cy="262" r="28" fill="{{c4}}"/>
    <rect x="180" y="336" width="90" height="14" rx="7" fill="{{c2}}"/>
    <path d="M190 452 L190 412 Q225 376 260 412 L260 452 Z" fill="{{c4}}"/>
    <ellipse cx="160" cy="230" rx="12" ry="40" fill="#ffffff" fill-opacity="0.45" stroke="none"/>
    <ellipse cx="170" cy="120" rx="26" ry="8" transform="rotate(-46 170 120)" fill="#ffffff" fill-opacity="0.45" stroke="none"/>
